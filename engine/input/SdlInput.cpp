/*
 * Turns SDL events into one running device state and hands it out frame by frame. HandleEvent
 * updates live_, the key sets and the pads as events arrive; Snapshot merges held keys, taps and
 * pad buttons, copies the result out, then clears what belongs to a single frame. Positions need
 * the window size, so the handlers learn it before converting. Fingers and contacts share one
 * index in two parallel arrays, and gamepads keep their slot until they are removed. OpenDevices
 * and CloseDevices bracket the use of gamepads and the sensor; keys, mouse and fingers need
 * neither.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Maps by physical key position, not by the letter printed on it. The range branches keep the
// offset within a run, so SDL_SCANCODE_C becomes KeyCode::A + 2; this holds only while both enums
// list those keys consecutively. Keys without a mapping give None, which Press and Release ignore.
KeyCode KeyFromScancode(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (code - SDL_SCANCODE_KP_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    // SDL places 0 after 9, on the main row and on the keypad alike, so neither zero fits the 1 to
    // 9 offsets above.
    case SDL_SCANCODE_0:
      return KeyCode::Alpha0;
    case SDL_SCANCODE_KP_0:
      return KeyCode::Keypad0;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_INSERT:
      return KeyCode::Insert;
    case SDL_SCANCODE_HOME:
      return KeyCode::Home;
    case SDL_SCANCODE_END:
      return KeyCode::End;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::PageDown;
    case SDL_SCANCODE_UP:
      return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN:
      return KeyCode::DownArrow;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::RightArrow;
    case SDL_SCANCODE_LEFT:
      return KeyCode::LeftArrow;
    case SDL_SCANCODE_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
      return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
      return KeyCode::RightAlt;
    case SDL_SCANCODE_COMMA:
      return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD:
      return KeyCode::Period;
    case SDL_SCANCODE_MINUS:
      return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS:
      return KeyCode::Equals;
    case SDL_SCANCODE_SLASH:
      return KeyCode::Slash;
    case SDL_SCANCODE_BACKSLASH:
      return KeyCode::Backslash;
    case SDL_SCANCODE_SEMICOLON:
      return KeyCode::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return KeyCode::Quote;
    case SDL_SCANCODE_LEFTBRACKET:
      return KeyCode::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return KeyCode::RightBracket;
    case SDL_SCANCODE_GRAVE:
      return KeyCode::BackQuote;
    case SDL_SCANCODE_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDL_SCANCODE_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    default:
      return KeyCode::None;
  }
}

// Spelled out case by case because the orders differ: SDL numbers the middle button before the
// right one, while here right is Mouse1 and middle is Mouse2.
KeyCode KeyFromMouseButton(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT:
      return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE:
      return KeyCode::Mouse2;
    case SDL_BUTTON_X1:
      return KeyCode::Mouse3;
    case SDL_BUTTON_X2:
      return KeyCode::Mouse4;
    default:
      return KeyCode::None;
  }
}

// Button b of a pad becomes key GamepadA + b for b from 0 to 14; events with a higher button
// number are dropped.
constexpr int kPadButtons = 15;
// The touch device the mouse finger belongs to; SDL's own ids are never negative but -1.
constexpr int64_t kMouseTouch = -2;  // A .. DpadRight, in KeyCode order from GamepadA

// Scales a raw axis value to -1 .. 1. The negative side reaches one step further: -32768 / 32767
// is slightly below -1, so it is clamped before the sign flip, which would otherwise give a value
// above 1.
float AxisValue(int axis, int16_t raw) {
  float v = static_cast<float>(raw) / 32767.0f;
  if (v < -1) v = -1;
  // SDL's sticks read +y towards the player; ours read +y away from the player.
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
  // Triggers read 0 released .. 1 fully pulled; a pad reporting below its rest is released.
  if ((axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) && v < 0) v = 0;
  return v;
}

}  // namespace

SdlInput::~SdlInput() { CloseDevices(); }

// --- keys ----------------------------------------------------------------------------------------------

void SdlInput::Press(KeyCode key) {
  // A key that is already down is left alone, so pressedSince_ marks only real transitions from up
  // to down.
  const auto k = static_cast<size_t>(key);
  if (key == KeyCode::None || held_.test(k)) return;
  held_.set(k);
  pressedSince_.set(k);
}

void SdlInput::Release(KeyCode key) {
  const auto k = static_cast<size_t>(key);
  if (key == KeyCode::None || !held_.test(k)) return;
  held_.reset(k);
  // Only a key that also went down since the last snapshot needs the extra frame. Down and up
  // between snapshots 1 and 2 reads held in 2 and released in 3; a key that snapshot 1 already
  // showed as held simply reads released in 2.
  if (pressedSince_.test(k)) tapped_.set(k);
}

void SdlInput::ReleaseAll() {
  // Going through Release keeps the tap rule: a key pressed just before the focus was lost still
  // reads as held for one frame.
  for (size_t k = 0; k < held_.size(); ++k)
    if (held_.test(k)) Release(static_cast<KeyCode>(k));
  // Pad buttons live in each pad and not in held_, so they need the same tap bookkeeping here
  // before they are cleared.
  for (Pad& pad : pads_) {
    for (int b = 0; b < kPadButtons; ++b) {
      const auto key = static_cast<size_t>(KeyCode::GamepadA) + static_cast<size_t>(b);
      if (pad.buttons.test(b) && pressedSince_.test(key)) tapped_.set(key);
    }
    pad.buttons.reset();
  }
  // Canceled contacts stay in the list so that the next snapshot reports them once. FindFinger
  // skips them from now on, so late move or up events for these fingers change nothing.
  for (int i = 0; i < live_.contactCount; ++i) live_.contacts[i].canceled = true;
}

// --- positions -----------------------------------------------------------------------------------------

void SdlInput::SetScreenSize(int width, int height) {
  // A size of zero or less is stored as 0, which a height of 0 marks as unknown and lets
  // LearnScreenSize ask SDL again.
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
}

// Fallback for events that arrive before SetScreenSize has given a height. Once the height is
// known this does nothing, and later changes come through the size event.
void SdlInput::LearnScreenSize(uint32_t windowId) {
  if (height_ > 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &width_, &height_);
}

void SdlInput::SetMouseFinger(bool on) {
  // The finger must be lifted here: with the flag off, the button's release event no longer
  // reaches FingerUp and the contact would stay down.
  if (mouseFinger_ && !on) FingerUp(kMouseTouch, 0, live_.mousePosition);
  mouseFinger_ = on;
}

// Flips y against the window height: in a window 720 high, y = 700 from the top becomes 20 from
// the bottom.
Vector2 SdlInput::FromWindow(int x, int y) const {
  return {static_cast<float>(x), static_cast<float>(height_ - y)};
}

// SDL gives finger positions as fractions of the window from the top left. At 1280 x 720, (0.25,
// 0.75) becomes (320, 180).
Vector2 SdlInput::FromNormalised(float x, float y) const {
  return {x * static_cast<float>(width_), (1 - y) * static_cast<float>(height_)};
}

// --- gamepads ------------------------------------------------------------------------------------------

int SdlInput::PadSlot(int32_t instance) const {
  // The controller test matters because an empty slot holds instance -1, which a lookup for -1
  // would otherwise match.
  for (int i = 0; i < kMaxGamepads; ++i)
    if (pads_[i].controller && pads_[i].instance == instance) return i;
  return -1;
}

// Takes a device index, which is what SDL's added event carries; the removed event and the button
// and axis events carry the instance id instead. The index can shift as devices come and go, so
// the pad is stored under its instance id.
void SdlInput::PadAdded(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (PadSlot(instance) >= 0) return;  // already open (present at start and announced again)
  int slot = -1;
  for (int i = 0; i < kMaxGamepads && slot < 0; ++i)
    if (!pads_[i].controller) slot = i;
  if (slot < 0) {
    log::Info("Input: a fifth gamepad is ignored ({} are supported)", kMaxGamepads);
    return;
  }
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    log::Error("Input: a gamepad connected but cannot be opened: {}", SDL_GetError());
    return;
  }
  pads_[slot] = Pad{controller, instance, {}};
  const char* name = SDL_GameControllerName(controller);
  // SDL may have no name for a controller, so a null or empty one is replaced and a connected slot
  // never has an empty name.
  names_[slot] = name && *name ? name : "Gamepad";
  live_.padConnected[slot] = true;
  live_.padAxes[slot].fill(0);
  ++namesVersion_;
  log::Info("Input: gamepad '{}' connected (slot {})", names_[slot], slot);
}

// Also the closing path for CloseDevices. Resetting the pad drops its held buttons, and zeroed
// axes keep a stick that was tilted at unplugging from staying tilted.
void SdlInput::PadRemoved(int32_t instance) {
  const int slot = PadSlot(instance);
  if (slot < 0) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(pads_[slot].controller));
  log::Info("Input: gamepad '{}' disconnected (slot {})", names_[slot], slot);
  pads_[slot] = Pad{};
  names_[slot].clear();
  live_.padConnected[slot] = false;
  live_.padAxes[slot].fill(0);
  ++namesVersion_;
}

// --- fingers -------------------------------------------------------------------------------------------

int SdlInput::FindFinger(int64_t touch, int64_t finger) const {
  // Skips contacts that have ended or been canceled but still wait for their snapshot, so the same
  // device and finger ids can land again as a new contact.
  for (int i = 0; i < live_.contactCount; ++i)
    if (fingers_[i].touch == touch && fingers_[i].finger == finger && !live_.contacts[i].ended &&
        !live_.contacts[i].canceled)
      return i;
  return -1;
}

void SdlInput::FingerDown(int64_t touch, int64_t finger, Vector2 position) {
  // A finger that is already down, or one beyond kMaxTouches, is ignored; the later moves and lift
  // of an extra finger then find no entry and do nothing.
  if (FindFinger(touch, finger) >= 0 || live_.contactCount == kMaxTouches) return;
  int id = 0;  // the lowest number no finger has
  while (live_.FindContact(id) >= 0) ++id;
  const int i = live_.contactCount++;
  live_.contacts[i] = TouchContact{id, position, false, false};
  fingers_[i] = Finger{touch, finger, true, false};
}

void SdlInput::FingerMove(int64_t touch, int64_t finger, Vector2 position) {
  const int i = FindFinger(touch, finger);
  if (i >= 0) live_.contacts[i].position = position;
}

// A finger that landed since the last snapshot is only marked endPending, so one frame shows it
// down and the next shows it ended. One seen before ends at once.
void SdlInput::FingerUp(int64_t touch, int64_t finger, Vector2 position) {
  const int i = FindFinger(touch, finger);
  if (i < 0) return;
  live_.contacts[i].position = position;
  if (fingers_[i].landed) {
    fingers_[i].endPending = true;  // seen for one frame first
  } else {
    live_.contacts[i].ended = true;
  }
}

// --- events --------------------------------------------------------------------------------------------

void SdlInput::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // Repeats are filtered here as well as by Press: after ReleaseAll has cleared held_, a
      // repeat from a key still down would otherwise count as a new press.
      if (!e.key.repeat) Press(KeyFromScancode(e.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      Release(KeyFromScancode(e.key.keysym.scancode));
      break;
    case SDL_MOUSEMOTION:
      LearnScreenSize(e.motion.windowID);
      live_.mousePosition = FromWindow(e.motion.x, e.motion.y);
      // Motion adds up over the events of a frame while the position keeps the latest value. SDL's
      // yrel grows downwards, hence the minus.
      live_.mouseDelta += Vector2{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)};
      if (mouseFinger_ && e.motion.which != SDL_TOUCH_MOUSEID)
        FingerMove(kMouseTouch, 0, live_.mousePosition);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      LearnScreenSize(e.button.windowID);
      live_.mousePosition = FromWindow(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        Press(KeyFromMouseButton(e.button.button));
      } else {
        Release(KeyFromMouseButton(e.button.button));
      }
      // Clicks SDL makes up from real touches are no second finger.
      if (mouseFinger_ && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          FingerDown(kMouseTouch, 0, live_.mousePosition);
        } else {
          FingerUp(kMouseTouch, 0, live_.mousePosition);
        }
      }
      break;
    case SDL_MOUSEWHEEL: {
      // Undoes the reversal that SDL reports for flipped ("natural") scrolling, so one wheel
      // direction gives the same sign on either setting.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      live_.scroll += Vector2{e.wheel.preciseX * flip, e.wheel.preciseY * flip};
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      PadAdded(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int slot = PadSlot(e.cbutton.which);
      const int b = e.cbutton.button;
      if (slot < 0 || b < 0 || b >= kPadButtons) break;
      const auto key = static_cast<size_t>(KeyCode::GamepadA) + static_cast<size_t>(b);
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        // Pads share one key per button, so pressedSince_ is set when this pad's button goes down,
        // whichever other pads hold it.
        if (!pads_[slot].buttons.test(b)) pressedSince_.set(key);
        pads_[slot].buttons.set(b);
      } else if (pads_[slot].buttons.test(b)) {
        pads_[slot].buttons.reset(b);
        // The key counts as tapped only once no pad holds that button; while another one does,
        // Snapshot reads it as held anyway.
        bool others = false;
        for (const Pad& pad : pads_) others = others || pad.buttons.test(b);
        if (!others && pressedSince_.test(key)) tapped_.set(key);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int slot = PadSlot(e.caxis.which);
      if (slot >= 0 && e.caxis.axis < kGamepadAxisCount)
        live_.padAxes[slot][e.caxis.axis] = AxisValue(e.caxis.axis, e.caxis.value);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      LearnScreenSize(e.tfinger.windowID);
      const Vector2 p = FromNormalised(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) {
        FingerDown(e.tfinger.touchId, e.tfinger.fingerId, p);
      } else if (e.type == SDL_FINGERMOTION) {
        FingerMove(e.tfinger.touchId, e.tfinger.fingerId, p);
      } else {
        FingerUp(e.tfinger.touchId, e.tfinger.fingerId, p);
      }
      break;
    }
    case SDL_SENSORUPDATE:
      // Other sensors may send this event too; only the one opened in OpenDevices is read.
      if (e.sensor.which == accelerometerId_) AccelerometerReading(e.sensor.data);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetScreenSize(e.window.data1, e.window.data2);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
      break;
    default:
      break;
  }
}

void SdlInput::AccelerometerReading(const float* data) {
  // A sensor glitch (a value that is no number, or infinite) would steer the car to full lock or
  // poison every sum downstream: the reading is dropped and the last good one stands.
  if (!std::isfinite(data[0]) || !std::isfinite(data[1]) || !std::isfinite(data[2])) return;
  // SDL reports m/s² with +z out of a screen lying face up; we read g with a phone lying face up
  // reading (0, 0, -1).
  const float g = SDL_STANDARD_GRAVITY;
  // Lying face up, SDL gives about (0, 0, 9.81), which becomes (0, 0, -1).
  live_.acceleration = {-data[0] / g, -data[1] / g, -data[2] / g};
}

void SdlInput::Snapshot(DeviceState& out) {
  // Assigned afresh each time, so pad bits added below for the previous frame do not linger after
  // the button is released.
  live_.keys = held_ | tapped_;
  for (const Pad& pad : pads_)
    for (int b = 0; b < kPadButtons; ++b)
      if (pad.buttons.test(b))
        live_.keys.set(static_cast<size_t>(KeyCode::GamepadA) + static_cast<size_t>(b));
  // The copy must come before the resets and the compaction below, or this frame would lose its
  // motion, scrolling and ended contacts.
  out = live_;

  live_.mouseDelta = Vector2::Zero();
  live_.scroll = Vector2::Zero();
  pressedSince_.reset();
  tapped_.reset();
  // Lifted fingers go; the ones lifted in the frame they landed end now.
  int n = 0;
  // Packs the surviving contacts towards the front in place. n never passes i, so no unread entry
  // is overwritten, and the finger moves with its contact to keep the two arrays parallel.
  for (int i = 0; i < live_.contactCount; ++i) {
    if (live_.contacts[i].ended || live_.contacts[i].canceled) continue;
    live_.contacts[n] = live_.contacts[i];
    fingers_[n] = fingers_[i];
    fingers_[n].landed = false;
    // The frame just handed out showed this finger down; marking it ended now makes the next
    // snapshot report the lift and then drop it.
    if (fingers_[n].endPending) live_.contacts[n].ended = true;
    ++n;
  }
  live_.contactCount = n;
}

// --- devices -------------------------------------------------------------------------------------------

bool SdlInput::OpenDevices() {
  // Calling this again while open changes nothing and still succeeds.
  if (subsystemsOpen_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::Error("Input: SDL cannot start its game controller support: {}", SDL_GetError());
    return false;
  }
  subsystemsOpen_ = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) PadAdded(i);
  // Sensors are optional: a failure here is logged but the result stays true, since gamepads work
  // without them. The first accelerometer that opens is used and the search stops.
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
    sensorsOpen_ = true;
    for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i) {
      if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
      if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
        accelerometer_ = sensor;
        accelerometerId_ = SDL_SensorGetInstanceID(sensor);
      }
    }
  } else {
    log::Info("Input: no sensor support ({}); the accelerometer reads zero", SDL_GetError());
  }
  return true;
}

// Devices are closed before the subsystem they belong to is shut down. The fields return to their
// unopened state, so a second call, such as the destructor's, does nothing and OpenDevices can run
// again.
void SdlInput::CloseDevices() {
  if (!subsystemsOpen_) return;
  for (int i = 0; i < kMaxGamepads; ++i)
    if (pads_[i].controller) PadRemoved(pads_[i].instance);
  if (accelerometer_) SDL_SensorClose(static_cast<SDL_Sensor*>(accelerometer_));
  accelerometer_ = nullptr;
  accelerometerId_ = -1;
  if (sensorsOpen_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
  sensorsOpen_ = false;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  subsystemsOpen_ = false;
}

}  // namespace engine
