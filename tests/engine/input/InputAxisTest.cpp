// Virtual axes and buttons: key smoothing, gamepad dead zones, mouse scaling, and what went down
// and up in a frame.
#include <gtest/gtest.h>

#include <vector>

#include "InputTestSupport.h"
#include "engine/input/Input.h"

namespace {

using engine::Input;
using engine::KeyCode;

// One rig plays a nine-frame input script, and after each frame the resulting axis values are
// compared with a table. The frames are cumulative: D goes down in frame 1 and counts as held
// until its keyUp in frame 4, and the 0.1 s step given once in frame 1 holds for the later frames
// too. Inserting or reordering a row therefore changes what the rows after it should expect.
TEST(InputAxes, KeysSmoothAndSnapSticksLoseTheDeadZoneMouseScales) {
  engine::LoadResult<engine::InputMap> parsed = engine::InputMap::Parse(R"({"axes": [
    {"name": "Snappy", "negative": ["A"], "positive": ["D"], "gravity": 2, "sensitivity": 4, "snap": true},
    {"name": "Smooth", "negative": ["A"], "positive": ["D"], "gravity": 2, "sensitivity": 4},
    {"name": "Flipped", "negative": ["A"], "positive": ["D"], "gravity": 2, "sensitivity": 4, "invert": true},
    {"name": "Stick", "gamepadAxis": "LeftX", "dead": 0.2},
    {"name": "Half", "gamepadAxis": "LeftX", "dead": 0.2, "sensitivity": 0.5, "invert": true},
    {"name": "Look", "mouseAxis": "X", "sensitivity": 0.5},
    {"name": "Zoom", "mouseAxis": "ScrollWheel"}
  ]})");
  // Value() is read only after this check, because a map that failed to parse would leave nothing
  // to test.
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  // A reference into `parsed`, which is declared before the rig and so outlives it.
  const engine::InputMap& map = parsed.Value();
  test::InputRig rig(map);

  // Frames of 0.1 s: keys move 0.4 towards their target and fall back 0.2 per frame.
  struct Row {
    const char* line;
    float snappy, smooth, raw, stick, half, look, zoom;
  };
  const std::vector<Row> rows = {
      {R"({"frame": 1, "dt": 0.1, "keyDown": ["D"], "gamepads": ["Pad"], "axes": {"LeftX": 0.1},
           "mouseDelta": [10, 3]})",
       0.4f, 0.4f, 1, 0, 0, 5, 0},  // inside the dead zone
      {R"({"frame": 2, "axes": {"LeftX": 0.6}, "scroll": [0, 2]})", 0.8f, 0.8f, 1, 0.5f, -0.25f, 0, 0.2f},
      {R"({"frame": 3, "axes": {"LeftX": -1}})", 1, 1, 1, -1, 0.5f, 0, 0},  // capped at the target
      {R"({"frame": 4, "keyUp": ["D"], "axes": {"LeftX": 0.2}})", 0.8f, 0.8f, 0, 0, 0, 0, 0},  // gravity
      {R"({"frame": 5, "keyDown": ["A"]})", -0.4f, 0.4f, -1, 0, 0, 0, 0},  // snap jumps to 0 first
      {R"({"frame": 6})", -0.8f, 0, -1, 0, 0, 0, 0},
      {R"({"frame": 7, "keyDown": ["D"]})", -0.6f, 0, 0, 0, 0, 0, 0},  // both held: back to rest
      {R"({"frame": 8, "keyUp": ["A", "D"], "axes": {"LeftX": 0.9}})", -0.4f, 0, 0, 0.875f, -0.4375f, 0, 0},
      {R"({"frame": 9, "gamepads": []})", -0.2f, 0, 0, 0, 0, 0, 0},  // unplugged
  };
  // Each script line is one line; the first row is folded above only to fit.
  std::string oneLinePerFrame;
  // The script is read line by line, so a newline left inside a row's JSON would cut that frame in
  // two.
  for (const Row& row : rows) {
    std::string line = row.line;
    std::erase(line, '\n');
    oneLinePerFrame += line + "\n";
  }
  // The message is evaluated only when the assertion fails, so back() isn't called on the log
  // after a successful load.
  ASSERT_TRUE(rig.input.PlayScriptText(oneLinePerFrame)) << rig.log.Records().back().message;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(testing::Message() << "frame " << i + 1);
    // Exactly one frame per row, which keeps row i matched with script frame i + 1.
    rig.Frame();
    EXPECT_NEAR(Input::GetAxis("Snappy"), row.snappy, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Smooth"), row.smooth, 1e-5);
    // Same keys and rates as Smooth, so only the sign may differ.
    EXPECT_NEAR(Input::GetAxis("Flipped"), -row.smooth, 1e-5);
    // Exact comparison: the raw value skips smoothing and is -1, 0 or 1, with both keys held
    // cancelling to 0.
    EXPECT_EQ(Input::GetAxisRaw("Smooth"), row.raw);
    EXPECT_NEAR(Input::GetAxis("Stick"), row.stick, 1e-5);
    EXPECT_NEAR(Input::GetAxis("Half"), row.half, 1e-5);
    // Mouse motion is scaled by sensitivity but not by frame time: 10 pixels × 0.5 is 5, and the
    // next frame without motion reads 0.
    EXPECT_NEAR(Input::GetAxis("Look"), row.look, 1e-5);
    // Zoom sets no sensitivity, yet a scroll of 2 must read 0.2, which pins the default factor at
    // 0.1.
    EXPECT_NEAR(Input::GetAxis("Zoom"), row.zoom, 1e-5);
  }
}

// Keys and buttons are checked side by side because their edges can differ: a button bound to two
// keys goes down with the first and up with the last. The rig gets no map here, so the names come
// from its default one.
TEST(InputAxes, WhatWentDownAndUpThisFrame) {
  test::InputRig rig;
  using test::KeyEvent;
  // A key and a button bound to it, with the state expected of each after one frame. `down` and
  // `up` hold only for the frame of the change, `held` for as long as the press lasts.
  struct Row {
    const char* what;
    std::vector<SDL_Event> events;  // before the frame
    KeyCode key;
    bool held, down, up;
    const char* button;
    bool buttonHeld, buttonDown, buttonUp;
  };
  const std::vector<Row> rows = {
      {"press",
       {KeyEvent(SDL_SCANCODE_SPACE, true)},
       KeyCode::Space,
       true,
       true,
       false,
       "HandBrake",
       true,
       true,
       false},
      {"hold", {}, KeyCode::Space, true, false, false, "HandBrake", true, false, false},
      {"key repeat is no press",
       {KeyEvent(SDL_SCANCODE_SPACE, true, true)},
       KeyCode::Space,
       true,
       false,
       false,
       "HandBrake",
       true,
       false,
       false},
      {"release",
       {KeyEvent(SDL_SCANCODE_SPACE, false)},
       KeyCode::Space,
       false,
       false,
       true,
       "HandBrake",
       false,
       false,
       true},
      {"a tap between two frames still counts",
       {KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)},
       KeyCode::Space,
       true,
       true,
       false,
       "HandBrake",
       true,
       true,
       false},
      {"... and ends in the next", {}, KeyCode::Space, false, false, true, "HandBrake", false, false, true},
      {"first key of a button",
       {KeyEvent(SDL_SCANCODE_RETURN, true)},
       KeyCode::Return,
       true,
       true,
       false,
       "Submit",
       true,
       true,
       false},
      {"second key: the button was already down",
       {KeyEvent(SDL_SCANCODE_KP_ENTER, true)},
       KeyCode::KeypadEnter,
       true,
       true,
       false,
       "Submit",
       true,
       false,
       false},
      {"first key up: the other still holds it",
       {KeyEvent(SDL_SCANCODE_RETURN, false)},
       KeyCode::Return,
       false,
       false,
       true,
       "Submit",
       true,
       false,
       false},
      {"last key up",
       {KeyEvent(SDL_SCANCODE_KP_ENTER, false)},
       KeyCode::KeypadEnter,
       false,
       false,
       true,
       "Submit",
       false,
       false,
       true},
      {"held when the window loses focus",
       {KeyEvent(SDL_SCANCODE_E, true)},
       KeyCode::E,
       true,
       true,
       false,
       "NextGear",
       true,
       true,
       false},
      {"... is let go",
       {test::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       KeyCode::E,
       false,
       false,
       true,
       "NextGear",
       false,
       false,
       true},
  };
  // All rows share one rig, so each starts from the keys the previous one left down; "hold" sends
  // nothing and relies on "press".
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Events are queued ahead of the frame that must report them. When press and release arrive
    // together, that frame reports the press and the release waits for the next.
    for (const SDL_Event& e : row.events) rig.Send(e);
    rig.Frame();
    EXPECT_EQ(Input::GetKey(row.key), row.held);
    EXPECT_EQ(Input::GetKeyDown(row.key), row.down);
    EXPECT_EQ(Input::GetKeyUp(row.key), row.up);
    EXPECT_EQ(Input::GetButton(row.button), row.buttonHeld);
    EXPECT_EQ(Input::GetButtonDown(row.button), row.buttonDown);
    EXPECT_EQ(Input::GetButtonUp(row.button), row.buttonUp);
  }

  // The mouse: positions flip to a bottom-left origin, motion reads +y up, and lasts one frame.
  rig.Send(test::MouseButtonEvent(SDL_BUTTON_LEFT, true, 10, 20));
  rig.Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The expected y is measured from the bottom of a 600-pixel-high window: 600 - 20 = 580.
  EXPECT_EQ(Input::MousePosition(), (engine::Vector2{10, 580}));
  // Moves to (15, 10) by (5, -10). Window y grows downwards, so -10 is upward motion and must read
  // as +10.
  rig.Send(test::MouseMotionEvent(15, 10, 5, -10));
  rig.Send(test::WheelEvent(1));
  rig.Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::MousePosition(), (engine::Vector2{15, 590}));
  EXPECT_EQ(Input::MouseDelta(), (engine::Vector2{5, 10}));
  EXPECT_EQ(Input::MouseScrollDelta(), (engine::Vector2{0, 1}));
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), 1.0f, 1e-6);  // 10 pixels × 0.1
  // Released where the pointer already is, so this frame has no motion and both deltas must return
  // to zero.
  rig.Send(test::MouseButtonEvent(SDL_BUTTON_LEFT, false, 15, 10));
  rig.Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::MouseDelta(), engine::Vector2::Zero());
  EXPECT_EQ(Input::MouseScrollDelta(), engine::Vector2::Zero());
}

// Nine lookups of two unknown names must leave two errors. Nitro is asked for both as an axis and
// as a button, so the once-only rule goes by name, not by kind of lookup.
TEST(InputAxes, UnknownNamesAreLoggedOnceAndReadAsNothing) {
  test::InputRig rig;
  rig.Frame();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Input::GetAxis("Nitro"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Nitro"));
    EXPECT_FALSE(Input::GetButtonDown("Turbo"));
  }
  EXPECT_EQ(rig.log.Count("no axis or button named 'Nitro'"), 1);
  EXPECT_EQ(rig.log.Count("no axis or button named 'Turbo'"), 1);
  // The total also rules out errors with any other wording.
  EXPECT_EQ(rig.log.ErrorCount(), 2);
}

}  // namespace
