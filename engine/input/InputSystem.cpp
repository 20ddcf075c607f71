/*
 * Once per frame, BeginFrame keeps the old device state, fills a new one from the script or the
 * live devices, hands it to the recorder and derives touches and smoothed axis values. Press and
 * release queries compare the new state with the old one. A second pair of states follows the live
 * devices even while a script plays. Named queries go through an index from each name to all the
 * map entries that share it. FrameTime has to be called before BeginFrame for its duration to
 * reach the recording of that frame.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Returns a reference so that the constructor and destructor can change the pointer as well as
// read it.
InputSystem*& CurrentSystem() {
  static InputSystem* current = nullptr;
  return current;
}

// Rescales what lies beyond the dead zone so the value starts from 0 at its edge instead of
// jumping. With dead 0.2, a raw 0.2 gives 0, 0.6 gives 0.5 and 1 gives 1. The negated comparison
// also turns NaN into 0.
float DeadZone(float raw, float dead) {
  const float magnitude = std::abs(raw);
  if (!(magnitude > dead)) return 0;
  return Mathf::Sign(raw) * Mathf::Min(1.0f, (magnitude - dead) / (1 - dead));
}

}  // namespace

// The initializer saves the system that was current before the body replaces it; the destructor
// puts it back.
InputSystem::InputSystem(InputMap map) : previousSystem_(CurrentSystem()) {
  SetMap(std::move(map));
  CurrentSystem() = this;
}

InputSystem::~InputSystem() {
  StopRecording();
  if (CurrentSystem() == this) CurrentSystem() = previousSystem_;
}

InputSystem* InputSystem::Current() { return CurrentSystem(); }

// values_ gets an entry for every axis, not just the key ones, so one index serves both lists. The
// index is rebuilt last because it holds positions in the new map, and clearing reported_ lets
// names the new map lacks be logged again.
void InputSystem::SetMap(InputMap map) {
  map_ = std::move(map);
  values_.assign(map_.Axes().size(), 0.0f);
  reported_.clear();
  BuildIndex();
}

// Entries may share a name: if entries 0 and 3 do, the name gets bindings {0, 3} and the queries
// combine them.
void InputSystem::BuildIndex() {
  index_.clear();
  const auto& axes = map_.Axes();
  for (size_t i = 0; i < axes.size(); ++i) {
    auto it = index_.find(axes[i].name);
    if (it == index_.end()) it = index_.emplace(axes[i].name, Name{}).first;
    it->second.bindings.push_back(static_cast<int>(i));
  }
}

// --- devices, scripts, recordings -------------------------------------------------------------------

void InputSystem::HandleSdlEvent(const SDL_Event& event) { sdl_.HandleEvent(event); }

void InputSystem::SetMobileEmulation(bool on) {
  mobile_ = on;
  sdl_.SetMouseFinger(on);
  if (on)
    log::InfoText("Input: mobile mode: the left mouse button is a finger, the arrow keys tilt the phone");
}

bool InputSystem::PlayScript(const std::string& path) {
  std::string error;
  // A script that does not read changes nothing, so one already playing carries on.
  if (!script_.Load(path, error)) {
    log::ErrorText(error);
    return false;
  }
  scripted_ = true;
  scriptDone_ = false;
  log::Info("Input: playing the script '{}' ({} frames)", path, script_.LastFrame());
  return true;
}

bool InputSystem::PlayScriptText(std::string_view text, std::string_view name) {
  std::string error;
  if (!script_.Parse(text, name, error)) {
    log::ErrorText(error);
    return false;
  }
  scripted_ = true;
  scriptDone_ = false;
  return true;
}

void InputSystem::StopScript() {
  if (!scripted_) return;
  scripted_ = false;
  // One less than the present version is bound to differ from it, which makes the next live frame
  // in BeginFrame copy the names.
  namesVersion_ = sdl_.NamesVersion() - 1;  // the live gamepads' names again
}

bool InputSystem::StartRecording(const std::string& path) {
  std::string error;
  if (!recorder_.Open(path, error)) {
    log::Error("Input: {}", error);
    return false;
  }
  log::Info("Input: recording to '{}'", path);
  return true;
}

void InputSystem::StopRecording() {
  if (!recorder_.IsOpen()) return;
  const int frames = recorder_.Frames();
  recorder_.Close();
  log::Info("Input: recorded {} frames", frames);
}

// Only looks at the script's next duration; BeginFrame does the advancing. The value is also kept
// as a double for the recorder, since the loop's own delta is a float.
double InputSystem::FrameTime(double measuredSeconds) {
  const double seconds = scripted_ && !script_.Finished() ? script_.NextFrameTime() : measuredSeconds;
  pendingFrameTime_ = seconds;
  return seconds;
}

void InputSystem::ApplicationFocus(bool focused) {
  if (!focused) sdl_.ReleaseAll();
}

// --- the frame ------------------------------------------------------------------------------------------

void InputSystem::BeginFrame() {
  const float dt = Time::UnscaledDeltaTime();
  // This must come before frame_ is filled, as presses, releases and touch movement are all
  // differences between the two.
  previous_ = frame_;
  bool fromScript = false;
  if (scripted_) {
    fromScript = script_.Advance(frame_, names_);
    // Advance refuses on the frame after the script's last one, and the live devices fill that
    // same frame below, so no frame is left without input.
    if (!fromScript) {
      scripted_ = false;
      scriptDone_ = true;
      namesVersion_ = sdl_.NamesVersion() - 1;  // the live gamepads' names again
      log::Info("Input: the script ended after {} frames; the devices take over", script_.FramesPlayed());
    }
  }
  if (fromScript) {
    sdl_.Snapshot(scratch_);  // the devices' own frame passes unseen
  } else {
    sdl_.Snapshot(frame_);
    if (sdl_.NamesVersion() != namesVersion_) {
      names_ = sdl_.Names();
      namesVersion_ = sdl_.NamesVersion();
    }
    if (mobile_) MobileEmulation::ApplyTilt(frame_);
  }
  livePrevious_ = live_;
  // On a live frame this includes the emulated tilt; under a script it is the plain device
  // snapshot.
  live_ = fromScript ? scratch_ : frame_;
  // The recorder gets the finished frame, whether scripted or tilted, so a replay sees what the
  // game saw. A negative pending time means FrameTime was not called for this frame, and the
  // loop's delta stands in.
  if (recorder_.IsOpen()) recorder_.Write(pendingFrameTime_ >= 0 ? pendingFrameTime_ : dt, frame_, names_);
  pendingFrameTime_ = -1;
  BuildTouches(dt);
  UpdateAxes(dt);
}

// Moves only the live pair forward. Each call counts as a frame for LiveButtonDown, while frame_
// and previous_ stay put.
void InputSystem::PollLive() {
  livePrevious_ = live_;
  sdl_.Snapshot(live_);
}

void InputSystem::BuildTouches(float dt) {
  touchCount_ = 0;
  for (int i = 0; i < frame_.contactCount; ++i) {
    const TouchContact& c = frame_.contacts[i];
    const int p = previous_.FindContact(c.id);
    // A contact that ended or was canceled last frame does not count as down, so a finger id used
    // again at once begins a new touch with no movement from the old position.
    const bool wasDown = p >= 0 && !previous_.contacts[p].ended && !previous_.contacts[p].canceled;
    Touch& t = touches_[touchCount_++];
    t.fingerId = c.id;
    t.position = c.position;
    t.deltaPosition = wasDown ? c.position - previous_.contacts[p].position : Vector2::Zero();
    t.deltaTime = dt;
    t.tapCount = 1;
    // The order decides which phase wins when several fit: a touch that lands and lifts within one
    // frame is reported as Ended, without a Began.
    if (c.canceled) {
      t.phase = TouchPhase::Canceled;
    } else if (c.ended) {
      t.phase = TouchPhase::Ended;
    } else if (!wasDown) {
      t.phase = TouchPhase::Began;
    } else {
      t.phase = t.deltaPosition == Vector2::Zero() ? TouchPhase::Stationary : TouchPhase::Moved;
    }
  }
}

// Only the positive keys make a button. The state is a parameter so the same test serves the
// current, previous and live frames.
bool InputSystem::AnyPositive(int binding, const DeviceState& s) const {
  for (KeyCode k : map_.Axes()[binding].positive)
    if (s.Held(k)) return true;
  return false;
}

void InputSystem::UpdateAxes(float dt) {
  const auto& axes = map_.Axes();
  for (size_t i = 0; i < axes.size(); ++i) {
    const InputAxis& a = axes[i];
    // Gamepad and mouse bindings are not smoothed; BindingValue reads them straight from the
    // frame.
    if (a.kind != InputAxisKind::Keys) continue;
    bool negative = false;
    for (KeyCode k : a.negative) negative = negative || frame_.Held(k);
    // Opposite keys held together cancel to 0, and the value then falls back at the gravity rate.
    const float target = (AnyPositive(static_cast<int>(i), frame_) ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
    float& v = values_[i];
    if (target != 0) {
      // With snap, a reversal starts from 0. At sensitivity 3 and dt 0.02 the step is 0.06, so 0.5
      // with the negative key held becomes -0.06, and without snap 0.44.
      if (a.snap && v != 0 && Mathf::Sign(v) != Mathf::Sign(target)) v = 0;
      v = Mathf::MoveTowards(v, target, a.sensitivity * dt);
    } else {
      v = Mathf::MoveTowards(v, 0, a.gravity * dt);
    }
  }
}

void InputSystem::ResetAxes() { std::fill(values_.begin(), values_.end(), 0.0f); }

// --- queries --------------------------------------------------------------------------------------------

const InputSystem::Name* InputSystem::Find(std::string_view name) {
  auto it = index_.find(name);
  if (it != index_.end()) return &it->second;
  // An unknown name is logged once until the map changes, so a query made every frame does not
  // flood the log.
  if (reported_.find(name) == reported_.end()) {
    reported_.emplace(name);
    log::Error("Input: no axis or button named '{}' in the input map; it reads as 0 and never pressed", name);
  }
  return nullptr;
}

float InputSystem::BindingValue(int binding, bool raw) const {
  const InputAxis& a = map_.Axes()[binding];
  float v = 0;
  switch (a.kind) {
    case InputAxisKind::Keys:
      if (raw) {
        bool negative = false;
        for (KeyCode k : a.negative) negative = negative || frame_.Held(k);
        v = (AnyPositive(binding, frame_) ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
      } else {
        v = values_[binding];
      }
      break;
    case InputAxisKind::Gamepad: {
      const int axis = static_cast<int>(a.gamepadAxis);
      float r = 0;
      for (int p = 0; p < kMaxGamepads; ++p) {
        // A negative gamepad number in the binding means any slot. Of the connected ones the axis
        // farthest from rest wins with its sign, so -0.8 beats 0.5.
        if ((a.gamepad >= 0 && p != a.gamepad) || !frame_.padConnected[p]) continue;
        if (std::abs(frame_.padAxes[p][axis]) > std::abs(r)) r = frame_.padAxes[p][axis];
      }
      // Sensitivity scales after the dead zone and its cap, so a factor above 1 can take the
      // result beyond 1.
      v = DeadZone(r, a.dead) * a.sensitivity;
      break;
    }
    case InputAxisKind::Mouse:
      v = a.mouseAxis == MouseAxis::X   ? frame_.mouseDelta.x
          : a.mouseAxis == MouseAxis::Y ? frame_.mouseDelta.y
                                        : frame_.scroll.y;
      v *= a.sensitivity;
      break;
  }
  return a.invert ? -v : v;
}

// The binding farthest from 0 wins instead of a sum: keys at 0.4 and a stick at -0.7 give -0.7. On
// a tie the earlier map entry stays.
float InputSystem::Axis(std::string_view name) {
  const Name* n = Find(name);
  if (!n) return 0;
  float best = 0;
  for (int b : n->bindings) {
    const float v = BindingValue(b, false);
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

float InputSystem::AxisRaw(std::string_view name) {
  const Name* n = Find(name);
  if (!n) return 0;
  float best = 0;
  for (int b : n->bindings) {
    const float v = BindingValue(b, true);
    if (std::abs(v) > std::abs(best)) best = v;
  }
  return best;
}

bool InputSystem::Button(std::string_view name) {
  const Name* n = Find(name);
  if (!n) return false;
  for (int b : n->bindings)
    if (AnyPositive(b, frame_)) return true;
  return false;
}

// All bindings are gathered before the comparison, so pressing a second key of a button that is
// already held is not a new press.
bool InputSystem::ButtonDown(std::string_view name) {
  const Name* n = Find(name);
  if (!n) return false;
  bool now = false, before = false;
  for (int b : n->bindings) {
    now = now || AnyPositive(b, frame_);
    before = before || AnyPositive(b, previous_);
  }
  return now && !before;
}

bool InputSystem::LiveButtonDown(std::string_view name) {
  const Name* n = Find(name);
  if (!n) return false;
  bool now = false, before = false;
  for (int b : n->bindings) {
    now = now || AnyPositive(b, live_);
    before = before || AnyPositive(b, livePrevious_);
  }
  return now && !before;
}

// True only when the last held key of the button is let go; releasing one of two is not enough.
bool InputSystem::ButtonUp(std::string_view name) {
  const Name* n = Find(name);
  if (!n) return false;
  bool now = false, before = false;
  for (int b : n->bindings) {
    now = now || AnyPositive(b, frame_);
    before = before || AnyPositive(b, previous_);
  }
  return !now && before;
}

// --- cursor ---------------------------------------------------------------------------------------------

void InputSystem::SetLockState(CursorLockMode mode) {
  lockState_ = mode;
  ApplyCursor();
}

void InputSystem::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  ApplyCursor();
}

// Applies the lock mode and visibility together, as each affects the cursor. Locked hides it
// whatever cursorVisible_ says, and the wish is kept for when the lock ends.
void InputSystem::ApplyCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // no window yet (or a test): only the state is kept
  SDL_SetRelativeMouseMode(lockState_ == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
  // Without a window set, the one with keyboard focus is used; if there is none, confinement is
  // left as it is.
  if (SDL_Window* window = window_ ? window_ : SDL_GetKeyboardFocus())
    SDL_SetWindowGrab(window, lockState_ == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(cursorVisible_ && lockState_ != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace engine
