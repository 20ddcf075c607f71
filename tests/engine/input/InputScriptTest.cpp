// Input scripts and recordings: a recorded session replays frame for frame, and hand-written
// scripts play (or are refused with the line at fault).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "InputTestSupport.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace {

using engine::Input;
using engine::KeyCode;
using test::InputRig;

// Tests input scripts, JSON lines that stand in for the devices frame by frame, and the recorder
// that writes them. A live session is recorded, replayed on a fresh rig and compared through
// Observe, which gathers all the readings of one frame into a comparable value. Other tests play
// short scripts written by hand, check that faulty ones are refused with their line, and check
// that live buttons can still be read during playback. A script or recording is started before the
// first frame it covers, and a frame has to run before its state is read.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id keeps the files of test processes that run at the same time apart.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}

// Everything a game can ask, for one frame.
struct Observed {
  float dt = 0;
  std::vector<float> axes;
  std::string buttons;  // held, down, up per name and key: '0'/'1'
  engine::Vector2 mouse, delta, scroll;
  std::vector<float> touches;  // id, position, delta, phase per touch
  engine::Vector3 accel;
  // Compares floats exactly and on purpose: a replay has to give the same bits, not nearly the
  // same values. A field added to this struct is compared without further work, but Observe has to
  // fill it.
  friend bool operator==(const Observed&, const Observed&) = default;
};

// Reads everything through the same static calls a game uses. The values are stored by position,
// so two results can be compared only because names and keys are visited in the same order each
// time.
Observed Observe() {
  Observed o;
  o.dt = engine::Time::UnscaledDeltaTime();
  // A set, since one name may have several axis entries; it drops the repeats and gives a fixed
  // order.
  std::set<std::string> names;
  for (const auto& a : engine::InputMap::Defaults().Axes()) names.insert(a.name);
  for (const std::string& n : names) {
    o.axes.push_back(Input::GetAxis(n));
    o.axes.push_back(Input::GetAxisRaw(n));
    o.buttons += Input::GetButton(n) ? '1' : '0';
    o.buttons += Input::GetButtonDown(n) ? '1' : '0';
    o.buttons += Input::GetButtonUp(n) ? '1' : '0';
  }
  // Starts at 1, so the key code with value 0 is not asked for.
  for (int k = 1; k < engine::kKeyCodeCount; ++k) {
    const auto key = static_cast<KeyCode>(k);
    o.buttons += Input::GetKey(key) ? '1' : '0';
    o.buttons += Input::GetKeyDown(key) ? '1' : '0';
    o.buttons += Input::GetKeyUp(key) ? '1' : '0';
  }
  o.mouse = Input::MousePosition();
  o.delta = Input::MouseDelta();
  o.scroll = Input::MouseScrollDelta();
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const engine::Touch t = Input::GetTouch(i);
    // Six floats per touch, so a different number of touches shows up as a different length.
    o.touches.insert(o.touches.end(), {static_cast<float>(t.fingerId), t.position.x, t.position.y,
                                       t.deltaPosition.x, t.deltaPosition.y, static_cast<float>(t.phase)});
  }
  o.accel = Input::Acceleration();
  return o;
}

TEST(InputScript, ARecordedSessionReplaysFrameForFrame) {
  using namespace test;
  // The events are sent before the frame that lasts dt seconds. SPACE going down and up within one
  // frame, and the frames without events at the end, are cases a recording could easily lose.
  struct Frame {
    double dt;
    std::vector<SDL_Event> events;
  };
  // Keys, mouse, a real finger and, in mobile mode, the mouse finger and the tilt; uneven frame times.
  const std::vector<Frame> session = {
      {0.016, {KeyEvent(SDL_SCANCODE_W, true), MouseMotionEvent(100, 100, 3, -2)}},
      {0.0167, {KeyEvent(SDL_SCANCODE_D, true), MouseButtonEvent(SDL_BUTTON_LEFT, true, 200, 300)}},
      {0.02,
       {MouseMotionEvent(210, 290, 10, -10), FingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.5f), WheelEvent(1.5f)}},
      {0.033,
       {KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false),
        FingerEvent(SDL_FINGERMOTION, 7, 0.55f, 0.5f), KeyEvent(SDL_SCANCODE_UP, true)}},
      {0.015, {MouseButtonEvent(SDL_BUTTON_LEFT, false, 210, 290)}},
      {0.1,
       {FingerEvent(SDL_FINGERUP, 7, 0.55f, 0.5f), KeyEvent(SDL_SCANCODE_D, false),
        KeyEvent(SDL_SCANCODE_RIGHT, true)}},
      {0.017,
       {KeyEvent(SDL_SCANCODE_W, false), KeyEvent(SDL_SCANCODE_UP, false),
        KeyEvent(SDL_SCANCODE_RIGHT, false)}},
      {0.25, {}},
      {0.016, {}},
      {0.016, {}},
  };
  const std::string first = TempPath("session.jsonl");
  const std::string second = TempPath("replay.jsonl");

  std::vector<Observed> live;
  {
    InputRig rig;
    rig.input.SetMobileEmulation(true);
    // Started before the first frame, so that the file's frame 1 is the session's first.
    ASSERT_TRUE(rig.input.StartRecording(first));
    for (const Frame& f : session) {
      for (const SDL_Event& e : f.events) rig.Send(e);
      rig.Frame(f.dt);
      live.push_back(Observe());
    }
    // Ends the recording before the file is read back below. The end line carries frame 10, the
    // length of the session.
    rig.input.StopRecording();
  }
  const std::string recorded = ReadText(first);
  // The first line shows the conversion to the engine's upward y: the mouse at window y 100 is
  // written as 600 - 100 = 500, and its move of -2 as +2. The gravity of a phone lying flat is
  // written although no arrow key is down.
  EXPECT_THAT(recorded,
              ::testing::StartsWith(R"({"frame": 1, "dt": 0.016, "keyDown": ["W"], "mouse": [100, 500], )"
                                    R"("mouseDelta": [3, 2], "accel": [0, 0, -1]})"
                                    "\n"));
  EXPECT_THAT(recorded, ::testing::EndsWith("{\"frame\": 10, \"end\": true}\n"));

  std::vector<Observed> replayed;
  {
    InputRig rig;  // no mobile mode: the touches and the tilt come from the file
    ASSERT_TRUE(rig.input.PlayScript(first));
    // The replay is itself recorded, which makes it possible to compare the two files as well as
    // the observed values.
    ASSERT_TRUE(rig.input.StartRecording(second));
    // The limit of 20, twice the session's length, ends the loop if the script never reports that
    // it is finished.
    while (!rig.input.ScriptFinished() && replayed.size() < 20) {
      rig.Frame(1.0);  // the recorded frame time wins
      replayed.push_back(Observe());
    }
    rig.input.StopRecording();
  }
  // Stops the test on a mismatch, because the loop below indexes both lists with one counter.
  ASSERT_EQ(replayed.size(), live.size());
  for (size_t i = 0; i < live.size(); ++i) EXPECT_TRUE(replayed[i] == live[i]) << "frame " << i + 1;
  // Compares the text byte for byte, so number formatting and field order must survive the round
  // trip too.
  EXPECT_EQ(ReadText(second), recorded) << "replaying writes the same recording";
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

TEST(InputScript, HandWrittenScriptsPlayThenTheDevicesTakeOver) {
  InputRig rig;
  // Frames 1 and 4 have no line of their own. State carries over such gaps: in frame 4 the finger
  // rests as Stationary and UpArrow stays held, as the script never releases it.
  ASSERT_TRUE(rig.input.PlayScriptText(R"(# a finger lands, drags, rests and lifts; Up is pressed on the way
{"frame": 2, "touches": [{"id": 3, "pos": [100, 200]}]}
// comments either way
{"frame": 3, "keyDown": ["UpArrow"], "touches": [{"id": 3, "pos": [110, 190]}]}
{"frame": 5, "touches": [{"id": 3, "up": true}], "accel": [0.5, 0, -0.8]}
{"frame": 6, "end": true}
)"));
  struct Row {
    int touches;
    engine::TouchPhase phase;
    engine::Vector2 position, delta;
    bool upHeld, upDown;
  };
  using P = engine::TouchPhase;
  // Row by row these are frames 1 to 6. The drag in frame 3 gives a delta of (110 - 100, 190 -
  // 200) = (10, -10). In rows without touches the phase and positions are fillers that are not
  // compared.
  const Row rows[] = {
      {0, P::Began, {}, {}, false, false},
      {1, P::Began, {100, 200}, {0, 0}, false, false},
      {1, P::Moved, {110, 190}, {10, -10}, true, true},
      {1, P::Stationary, {110, 190}, {0, 0}, true, false},
      {1, P::Ended, {110, 190}, {0, 0}, true, false},
      {0, P::Began, {}, {}, true, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(testing::Message() << "frame " << i + 1);
    // The 0.5 passed here must have no effect while the script runs. None of its lines gives a dt,
    // so each frame lasts 1/60 s.
    rig.Frame(0.5);
    EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), static_cast<float>(1.0 / 60));  // the script's default
    ASSERT_EQ(Input::TouchCount(), row.touches);
    if (row.touches) {
      const engine::Touch t = Input::GetTouch(0);
      EXPECT_EQ(t.fingerId, 3);
      EXPECT_EQ(t.phase, row.phase);
      EXPECT_EQ(t.position, row.position);
      EXPECT_EQ(t.deltaPosition, row.delta);
    }
    EXPECT_EQ(Input::GetKey(KeyCode::UpArrow), row.upHeld);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::UpArrow), row.upDown);
  }
  // Given in frame 5 and still standing in frame 6, whose line does not mention it.
  EXPECT_EQ(Input::Acceleration(), (engine::Vector3{0.5f, 0, -0.8f}));
  EXPECT_TRUE(rig.input.ScriptFinished());

  // The script ended with the frame before, so this is the first frame that belongs to the devices
  // again, and the 0.5 s passed to it now counts.
  rig.Send(test::KeyEvent(SDL_SCANCODE_L, true));
  rig.Frame(0.5);
  EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), 0.5f);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::UpArrow)) << "the script's keys go with it";
  EXPECT_TRUE(Input::GetButtonDown("SwitchLights")) << "the live keyboard is back";
}

// The text up to the key list's own bracket is 25 characters long and opens 2 levels. Another 127
// brackets reach level 129 at column 25 + 127 = 152, the column expected below.
const std::string kDeepKeys =
    "{\"frame\": 1, \"keyDown\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}";

TEST(InputScript, BadScriptsAreRefusedWithTheLine) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"{\"frame\": 2}\n{\"frame\": 1}", "Input script 'bad': line 2: frame 1 comes after frame 2"},
      {"{\"frame\": 1, \"keyDown\": [\"Warp\"]}", "line 1: unknown key \"Warp\""},
      {"{\"frame\": 1, \"touches\": [{\"id\": 0}]}", "line 1: touch 0 is not down: give its \"pos\""},
      {"{\"frame\": 1, \"speed\": 3}", "line 1: unknown field \"speed\""},
      {"{\"frame\": 1, \"axes\": {\"LeftZ\": 1}}", "line 1: unknown gamepad axis \"LeftZ\""},
      {"{\"keyDown\": [\"W\"]}", "line 1: needs a \"frame\" number from 1 on"},
      {"# syntax\n{\"frame\": 1, \"keyDown\": [\"W\"}",
       "Input script 'bad': line 2, column 29: syntax error"},
      {"{\"frame\": 1, \"end\": true}\n{\"frame\": 2}", "line 2: nothing may follow the \"end\" line"},
      // Out of range for a double (the library's other kind of error) ended the game.
      {"6e666", "Input script 'bad': line 1, column 1: number overflow parsing '6e666'"},
      {"# slow\n{\"frame\": 1, \"dt\": 6e666}", "Input script 'bad': line 2, column 20: number overflow"},
      // Quoting a key list nested 100,000 deep overflowed the library's printer.
      {kDeepKeys.c_str(), "Input script 'bad': line 1, column 152: nested deeper than 128 levels"},
      // 2^32 read as touch 0.
      {"{\"frame\": 1, \"touches\": [{\"id\": 4294967296, \"pos\": [1, 2]}]}",
       "line 1: a touch \"id\" must be a number from 0 to 1000"},
      {"{\"frame\": 4294967297}", "line 1: needs a \"frame\" number from 1 on"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // A new rig for each row keeps the error count below to a single script.
    InputRig rig;
    EXPECT_FALSE(rig.input.PlayScriptText(row.text, "bad"));
    // A script is refused as a whole. In the first row the line for frame 2 is fine by itself, yet
    // nothing plays.
    EXPECT_FALSE(rig.input.ScriptPlaying());
    ASSERT_EQ(rig.log.ErrorCount(), 1);
    EXPECT_THAT(rig.log.Records().back().message, ::testing::HasSubstr(row.error));
  }
}

// A bad key is quoted short: a 5,000-entry list in its place made a message of every entry.
TEST(InputScript, BadValuesAreQuotedShort) {
  std::string keys;
  // Makes "0,1,2,...,4999", nearly 24,000 characters, so a message that quoted it in full would be
  // far over the limit of 200 checked below.
  for (int i = 0; i < 5000; ++i) keys += (i ? "," : "") + std::to_string(i);
  InputRig rig;
  // The inner brackets put the whole list where a single key name belongs.
  EXPECT_FALSE(rig.input.PlayScriptText("{\"frame\": 1, \"keyDown\": [[" + keys + "]]}", "long"));
  ASSERT_EQ(rig.log.ErrorCount(), 1);
  const std::string& message = rig.log.Records().back().message;
  EXPECT_THAT(message, ::testing::HasSubstr("Input script 'long': line 1: unknown key [0,1,2,3,"));
  EXPECT_THAT(message, ::testing::HasSubstr("..."));
  EXPECT_LT(message.size(), 200u);
}

// A replay's script is the race; the viewer's own keys still reach the map through LiveButtonDown,
// on frames that run and on held frames read with PollLive alone.
TEST(InputScript, LiveButtonsAnswerTheDevicesWhileAScriptPlays) {
  engine::LoadResult<engine::InputMap> parsed =
      engine::InputMap::Parse(R"({"buttons": [{"name": "Camera", "keys": ["C", "GamepadY"]}]})");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  // This map holds the one button, so the C key has no other meaning in this test.
  test::InputRig rig(parsed.Value());
  ASSERT_TRUE(rig.input.PlayScriptText(R"({"frame": 2, "keyDown": ["C"]}
{"frame": 3, "keyUp": ["C"]}
{"frame": 8, "end": true}
)"));
  struct Row {
    int liveKey;  // 1 down, -1 up, 0 nothing
    bool poll;    // a held frame: PollLive in place of the frame
    bool scripted, live;
  };
  // Step 2 is the script's press, which must not show as live; step 3 is the live press, which
  // must not show as scripted. Step 4 still has the live key held, but the down edge lasted one
  // step. Steps 5 to 7 are held frames, where the release and the new press in step 6 are seen
  // through PollLive.
  const Row rows[] = {
      {0, false, false, false}, {0, false, true, false}, {1, false, false, true}, {0, false, false, false},
      {-1, true, false, false}, {1, true, false, true},  {0, true, false, false}, {-1, false, false, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(testing::Message() << "step " << i + 1);
    // Sent before the poll or the frame, so that the same step sees it.
    if (row.liveKey) rig.Send(test::KeyEvent(SDL_SCANCODE_C, row.liveKey > 0));
    if (row.poll)
      rig.input.PollLive();
    else
      rig.Frame();
    // Both questions are asked about the same button in the same step, so a key that leaks from
    // the script to the devices, or the other way, fails here.
    EXPECT_EQ(rig.input.ButtonDown("Camera"), row.scripted);
    EXPECT_EQ(rig.input.LiveButtonDown("Camera"), row.live);
  }
}

}  // namespace
