// The live devices: fingers, the desktop's mobile mode, the accelerometer, and gamepads plugged in
// and out.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "InputTestSupport.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"

namespace {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// Feeds made-up SDL events and a virtual joystick to the input code and checks what a game then
// reads: touches, tilt, axes, buttons and log messages. Apart from the accelerometer test, which
// calls engine::SdlInput directly, events go into a test::InputRig, a frame or an SDL pump turns
// them into current state, and the static Input calls read it. The touch, tilt and accelerometer
// tables are stories, not independent cases: one rig or device lives through all rows, so a row
// starts from what the earlier ones left behind.
struct TouchRow {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<engine::Touch> touches;  // fingerId, position, deltaPosition, phase
};

// One row is one frame: its events are sent first, then a single Frame() makes them visible. A
// wrong touch count ends this helper before GetTouch could be asked for an index that is not
// there, but the calling test still goes on after it.
void PlayTouchRows(test::InputRig& rig, const std::vector<TouchRow>& rows) {
  for (const TouchRow& row : rows) {
    SCOPED_TRACE(row.what);
    for (const SDL_Event& e : row.events) rig.Send(e);
    rig.Frame();
    ASSERT_EQ(Input::TouchCount(), static_cast<int>(row.touches.size()));
    for (size_t i = 0; i < row.touches.size(); ++i) {
      const engine::Touch t = Input::GetTouch(static_cast<int>(i));
      EXPECT_EQ(t.fingerId, row.touches[i].fingerId) << i;
      EXPECT_EQ(t.position, row.touches[i].position) << i;
      EXPECT_EQ(t.deltaPosition, row.touches[i].deltaPosition) << i;
      EXPECT_EQ(t.phase, row.touches[i].phase) << i;
    }
  }
}

// Builds an expected touch. Fields it does not set keep the defaults of engine::Touch, and
// PlayTouchRows does not compare them.
engine::Touch T(int id, Vector2 position, Vector2 delta, TouchPhase phase) {
  engine::Touch t;
  t.fingerId = id;
  t.position = position;
  t.deltaPosition = delta;
  t.phase = phase;
  return t;
}

// SDL's finger ids (501 and up here) become small ids, and a lifted finger's id is free again
// after the frame that reported it Ended. The list keeps landing order, not id order: once finger
// 503 takes id 0, it still comes after id 1.
TEST(InputDevices, FingersGetPhasesAndTheLowestFreeId) {
  test::InputRig rig;  // 800 × 600: finger x, y of 0.25, 0.75 lands at 200, 150 from the bottom left
  using test::FingerEvent;
  // In the second row finger 501 moves from x 0.25 to 0.375, so 0.375 * 800 = 300 and the delta is
  // 300 - 200 = 100. A finger that lands and lifts between two frames is spread over two, Began
  // and then Ended, so a game that looks once per frame does not miss the tap.
  PlayTouchRows(
      rig,
      {
          {"one lands",
           {FingerEvent(SDL_FINGERDOWN, 501, 0.25f, 0.75f)},
           {T(0, {200, 150}, {}, TouchPhase::Began)}},
          {"a second lands, the first moves",
           {FingerEvent(SDL_FINGERDOWN, 502, 0.5f, 0.5f), FingerEvent(SDL_FINGERMOTION, 501, 0.375f, 0.75f)},
           {T(0, {300, 150}, {100, 0}, TouchPhase::Moved), T(1, {400, 300}, {}, TouchPhase::Began)}},
          {"the first lifts",
           {FingerEvent(SDL_FINGERUP, 501, 0.375f, 0.75f)},
           {T(0, {300, 150}, {}, TouchPhase::Ended), T(1, {400, 300}, {}, TouchPhase::Stationary)}},
          {"a third takes the free id 0",
           {FingerEvent(SDL_FINGERDOWN, 503, 0.0f, 1.0f)},
           {T(1, {400, 300}, {}, TouchPhase::Stationary), T(0, {0, 0}, {}, TouchPhase::Began)}},
          {"a tap inside one frame begins now",
           {FingerEvent(SDL_FINGERDOWN, 504, 1.0f, 0.0f), FingerEvent(SDL_FINGERUP, 504, 1.0f, 0.0f)},
           {T(1, {400, 300}, {}, TouchPhase::Stationary), T(0, {0, 0}, {}, TouchPhase::Stationary),
            T(2, {800, 600}, {}, TouchPhase::Began)}},
          {"... and ends in the next",
           {},
           {T(1, {400, 300}, {}, TouchPhase::Stationary), T(0, {0, 0}, {}, TouchPhase::Stationary),
            T(2, {800, 600}, {}, TouchPhase::Ended)}},
          {"focus lost cancels the rest",
           {test::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
           {T(1, {400, 300}, {}, TouchPhase::Canceled), T(0, {0, 0}, {}, TouchPhase::Canceled)}},
          {"gone", {}, {}},
      });
  // The last row left no touches, so any index is out of range. The call must return and leave a
  // message, and its result is of no interest here.
  Input::GetTouch(5);
  EXPECT_TRUE(rig.log.Contains("Input::GetTouch(5) with 0 touches"));
}

TEST(InputDevices, MobileModeMouseIsFingerZeroAndArrowsTilt) {
  test::InputRig rig;
  rig.input.SetMobileEmulation(true);
  using test::MouseButtonEvent;
  // Mouse events count y down from the top of the 600 high window, touches count it up from the
  // bottom: a press at y 500 lands at 600 - 500 = 100, and a relative move of -20 becomes a delta
  // of +20. A click inside one frame is spread over two, as with a real finger.
  PlayTouchRows(
      rig,
      {
          {"press",
           {MouseButtonEvent(SDL_BUTTON_LEFT, true, 100, 500)},
           {T(0, {100, 100}, {}, TouchPhase::Began)}},
          {"drag",
           {test::MouseMotionEvent(110, 480, 10, -20)},
           {T(0, {110, 120}, {10, 20}, TouchPhase::Moved)}},
          {"rest", {}, {T(0, {110, 120}, {}, TouchPhase::Stationary)}},
          {"release",
           {MouseButtonEvent(SDL_BUTTON_LEFT, false, 110, 480)},
           {T(0, {110, 120}, {}, TouchPhase::Ended)}},
          {"gone", {}, {}},
          {"a click inside one frame",
           {MouseButtonEvent(SDL_BUTTON_LEFT, true, 0, 0), MouseButtonEvent(SDL_BUTTON_LEFT, false, 0, 0)},
           {T(0, {0, 600}, {}, TouchPhase::Began)}},
          {"... ends in the next", {}, {T(0, {0, 600}, {}, TouchPhase::Ended)}},
          {"the right button is no finger", {MouseButtonEvent(SDL_BUTTON_RIGHT, true, 5, 5)}, {}},
      });

  // sin 30° = 0.5 each way from lying face up.
  struct Tilt {
    std::vector<SDL_Event> events;
    Vector3 acceleration;
  };
  using test::KeyEvent;
  // Keys stay held from row to row until a row releases them. The third row therefore has Right
  // and Up down together: x and y are 0.5 each, and z is -sqrt(1 - 0.25 - 0.25) = -0.7071, which
  // keeps the length at 1 g.
  const Tilt tilts[] = {
      {{}, {0, 0, -1}},
      {{KeyEvent(SDL_SCANCODE_RIGHT, true)}, {0.5f, 0, -0.8660254f}},
      {{KeyEvent(SDL_SCANCODE_UP, true)}, {0.5f, 0.5f, -0.70710678f}},
      {{KeyEvent(SDL_SCANCODE_RIGHT, false), KeyEvent(SDL_SCANCODE_LEFT, true)}, {-0.5f, 0.5f, -0.70710678f}},
      {{KeyEvent(SDL_SCANCODE_LEFT, false), KeyEvent(SDL_SCANCODE_UP, false),
        KeyEvent(SDL_SCANCODE_DOWN, true)},
       {0, -0.5f, -0.8660254f}},
  };
  for (const Tilt& tilt : tilts) {
    for (const SDL_Event& e : tilt.events) rig.Send(e);
    rig.Frame();
    const Vector3 a = Input::Acceleration();
    EXPECT_NEAR(a.x, tilt.acceleration.x, 1e-6);
    EXPECT_NEAR(a.y, tilt.acceleration.y, 1e-6);
    EXPECT_NEAR(a.z, tilt.acceleration.z, 1e-6);
  }
  // Down is still held at this point, so the zero reading comes from the mode being off and not
  // from a released key.
  rig.input.SetMobileEmulation(false);
  rig.Frame();
  EXPECT_EQ(Input::Acceleration(), Vector3::Zero()) << "a desktop has no accelerometer";
}

// The accelerometer's readings as SDL hands them over (m/s², +z out of the screen): a glitch that is
// not finite is dropped and the last good reading stands; before any good one the phone reads zero.
TEST(InputDevices, AccelerometerDropsReadingsThatAreNotFinite) {
  const float g = SDL_STANDARD_GRAVITY, nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    std::array<float, 3> reading;
    Vector3 state;  // in g, face up reads (0, 0, -1)
  };
  // The expected state is the reading divided by g with its sign turned: -0.5 g in x becomes +0.5.
  // The row order matters, because the three glitches after the tilted row must all leave that
  // row's values standing.
  const Row rows[] = {
      {"a glitch before anything else: still zero", {nan, 0, g}, {0, 0, 0}},
      {"lying face up", {0, 0, g}, {0, 0, -1}},
      {"tilted half right", {-0.5f * g, 0, 0.8660254f * g}, {0.5f, 0, -0.8660254f}},
      {"NaN in y: the last good one stands", {0, nan, g}, {0.5f, 0, -0.8660254f}},
      {"infinite in z", {0, 0, -inf}, {0.5f, 0, -0.8660254f}},
      {"infinite in x", {inf, 0, 0}, {0.5f, 0, -0.8660254f}},
      {"good again", {0, -g, 0}, {0, 1, 0}},
  };
  engine::SdlInput sdl;
  engine::DeviceState state;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A single bad component is enough to drop the whole reading: with NaN in y, the valid x of 0
    // and z of g are not taken over either.
    sdl.AccelerometerReading(r.reading.data());
    sdl.Snapshot(state);
    EXPECT_NEAR(state.acceleration.x, r.state.x, 1e-6f);
    EXPECT_NEAR(state.acceleration.y, r.state.y, 1e-6f);
    EXPECT_NEAR(state.acceleration.z, r.state.z, 1e-6f);
  }
}

// SDL's virtual joystick stands in for a real pad: plugged in, pushed, pressed, unplugged.
TEST(InputDevices, GamepadsHotPlug) {
  test::InputRig rig;
  if (!rig.input.OpenSdlDevices()) GTEST_SKIP() << "SDL has no game controller support here";
  rig.PumpSdl();
  // The machine may have real pads plugged in, so the test compares against this count and does
  // not expect zero.
  const int before = static_cast<int>(Input::GetJoystickNames().size());
  // The virtual pad has 6 axes, 15 buttons and no hats. The result is a device index, negative on
  // failure; it is not the instance id that SDL uses for opened joysticks.
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  rig.PumpSdl();
  const auto names = Input::GetJoystickNames();
  ASSERT_EQ(static_cast<int>(names.size()), before + 1);
  EXPECT_FALSE(names.back().empty());
  EXPECT_TRUE(rig.log.Contains("connected (slot"));

  // SDL finds a joystick by instance id once it has been opened, so a non-null result also shows
  // that the pump above made the input code open the new pad.
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 16384);  // half right
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // pulled fully back
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  // Virtual axis and button values reach the input code when SDL is next updated, so all three
  // changes arrive in this one pump. GetButtonDown below has to be asked before another one.
  rig.PumpSdl();
  // Dead zone 0.19: (0.5 - 0.19) / 0.81; SDL's +y is towards the player.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), (16384.0f / 32767 - 0.19f) / 0.81f, 1e-4);
  EXPECT_NEAR(Input::GetAxis("Vertical"), -1.0f, 1e-6);
  EXPECT_TRUE(Input::GetButtonDown("HandBrake"));
  EXPECT_TRUE(Input::GetKey(engine::KeyCode::GamepadA));

  // The pad is pulled out with the stick pushed and the button held. The unplugging itself has to
  // bring the axis back to 0 and report the button as released, since no release event was set up.
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  rig.PumpSdl();
  EXPECT_EQ(static_cast<int>(Input::GetJoystickNames().size()), before);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
  EXPECT_TRUE(rig.log.Contains("disconnected (slot"));
}

// The triggers of a pad read 0 released .. 1 fully pulled and reach the pedal axes of the map. SDL
// maps a joystick's full axis range onto a trigger; a trigger value below rest reads as released.
TEST(InputDevices, GamepadTriggersReadZeroToOne) {
  test::InputRig rig;
  if (!rig.input.OpenSdlDevices()) GTEST_SKIP() << "SDL has no game controller support here";
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  rig.PumpSdl();
  // Kept in a variable because it is needed twice: to find the opened joystick, and to address the
  // hand-made event at the end.
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(instance);
  ASSERT_NE(stick, nullptr);
  // Comes to about (0.5 - 0.05) / 0.95 = 0.474. A joystick value of 0 is the middle of the range
  // -32768..32767, which SDL turns into a half pulled trigger.
  const float half = (16384.0f / 32767 - 0.05f) / 0.95f;  // the dead zone of 0.05 cut out
  struct Row {
    Sint16 right;  // the joystick's own axes
    Sint16 left;
    float acceleration;
    float brakeReverse;
  } rows[] = {
      {32767, -32768, 1, 0},
      {-32768, 32767, 0, 1},
      {0, 32767, half, 1},
      {-32768, -32768, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.right << " " << r.left);
    // Both triggers are set in each row, so nothing is carried over from the row before.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, r.right);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, r.left);
    rig.PumpSdl();
    EXPECT_NEAR(Input::GetAxis("Acceleration"), r.acceleration, 1e-4);
    EXPECT_NEAR(Input::GetAxis("BrakeReverse"), r.brakeReverse, 1e-4);
  }
  // A controller reporting a trigger below its rest: released, never a negative pedal.
  SDL_Event e{};
  // The event is built by hand because moving the virtual axis goes through SDL's mapping, where
  // -32768 means released and comes out as 0. Sent directly, the negative value reaches the input
  // code as it is.
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = instance;
  e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
  e.caxis.value = -32768;
  rig.Send(e);
  rig.Frame();
  // Compared exactly, not within a tolerance: even a tiny negative pedal would fail, both smoothed
  // and raw.
  EXPECT_EQ(Input::GetAxis("BrakeReverse"), 0);
  EXPECT_EQ(Input::GetAxisRaw("BrakeReverse"), 0);
  // Unplugs the pad so that it is not still attached when another test in this process counts
  // joysticks.
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  rig.PumpSdl();
}

}  // namespace
