// The input map file: the shipped one, and what happens when it is missing or broken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/InputMap.h"

namespace {

// Checks the loading of the input map from both sides: the shipped JSON file must load without an
// error and equal the built-in defaults, and a missing or broken file must give those same
// defaults plus one error that names the file and the fault. Because the two maps are compared
// whole, a change to the shipped bindings has to be made in the file and in the defaults together.
// The first test also walks the loaded axes to see that the listed actions have desk and pad
// bindings and that the car's keys do not clash.
TEST(InputMap, ShippedMapIsTheBuiltInOneAndBindsEveryActionTwice) {
  engine::LogCapture log;
  const engine::InputMap shipped = engine::InputMap::Load(ZAVRIN_SOURCE_DIR "/assets/input.json");
  EXPECT_EQ(log.ErrorCount(), 0);
  EXPECT_TRUE(shipped == engine::InputMap::Defaults());

  // Per name: bound on the keyboard (or mouse), and on a gamepad.
  std::map<std::string, std::pair<bool, bool>> bound;
  // Several entries may share a name, for example one for keys and one for a stick. Their sources
  // are merged into one pair of flags, so it does not matter which entry supplies which side.
  for (const auto& a : shipped.Axes()) {
    auto& [desk, pad] = bound[a.name];
    if (a.kind == engine::InputAxisKind::Mouse) desk = true;
    if (a.kind == engine::InputAxisKind::Gamepad) pad = true;
    for (const auto* list : {&a.positive, &a.negative}) {
      for (engine::KeyCode k : *list) {
        // Relies on the order of the KeyCode enum: codes from GamepadA upward count as pad
        // controls, and the lower ones as keyboard or mouse.
        const bool padKey = k >= engine::KeyCode::GamepadA;
        (padKey ? pad : desk) = true;
      }
    }
  }
  for (const char* name : {"Horizontal",
                           "Vertical",
                           "Steer",
                           "Acceleration",
                           "BrakeReverse",
                           "Pitch",
                           "HandBrake",
                           "Boost",
                           "NextGear",
                           "PrevGear",
                           "SwitchLights",
                           "SwitchLeftTurnLights",
                           "SwitchRightTurnLights",
                           "SwitchAlarm",
                           "ConnectTrailer",
                           "ResetCar",
                           "RestoreCar",
                           "ChangeView",
                           "EnterExit",
                           "DpadX",
                           "DpadY",
                           "Mouse X",
                           "Mouse Y",
                           "Mouse ScrollWheel",
                           "Jump",
                           "Run",
                           "Submit",
                           "Cancel",
                           "Pause"}) {
    // Must come before the lookups below, since operator[] would quietly add a missing name with
    // both flags false.
    ASSERT_TRUE(bound.count(name)) << name;
    EXPECT_TRUE(bound[name].first) << name << " has no keyboard or mouse binding";
    // The wheel zooms; every gamepad control is taken by driving, so zoom stays on the desk.
    if (std::string_view(name) != "Mouse ScrollWheel") {
      EXPECT_TRUE(bound[name].second) << name << " has no gamepad binding";
    }
  }

  // The car's own keys are all different.
  std::map<engine::KeyCode, std::string> owner;
  // Gamepad codes are left out of this check, so sharing a pad control does not fail it.
  for (const char* name : {"HandBrake", "Boost", "NextGear", "PrevGear", "SwitchLights",
                           "SwitchLeftTurnLights", "SwitchRightTurnLights", "SwitchAlarm", "ConnectTrailer",
                           "ResetCar", "RestoreCar", "ChangeView", "EnterExit"}) {
    for (const auto& a : shipped.Axes()) {
      if (a.name != name) continue;
      for (engine::KeyCode k : a.positive) {
        if (k >= engine::KeyCode::GamepadA) continue;
        // emplace refuses a key that is already there and leaves its first owner in place, so the
        // message can name both actions. Listing one key twice under the same action fails as
        // well.
        EXPECT_TRUE(owner.emplace(k, name).second) << name << " shares a key with " << owner[k];
      }
    }
  }
}

// The text before the brackets is 40 characters long and already opens 3 levels. The 126th bracket
// opens level 129, one too many, at column 40 + 126 = 166, which is the column the last row
// expects. The string lives at namespace scope so that the pointer taken from it stays valid.
const std::string kDeepMap = R"({"axes": [{"name": "Steer", "positive": )" + std::string(100000, '[') +
                             std::string(100000, ']') + "}]}";

TEST(InputMap, MissingOrBrokenMapsFallBackToTheDefaultsWithAnError) {
  struct Row {
    const char* text;  // null: no file
    const char* error;
  };
  // The error texts are fragments, matched anywhere in the message, so a row needs to give just
  // the part that tells its fault from the others.
  const Row rows[] = {
      {nullptr, "cannot open the file; using the built-in defaults"},
      {"{\n  \"axes\": [\n    {\"name\": \"Steer\" \"positive\": [\"D\"]}\n  ]\n}",
       "line 3, column 31: syntax error"},  // the end of the token at fault
      {R"({"axes": [{"name": "Steer", "positive": ["Dee"]}]})", "axes[0] \"Steer\": unknown key \"Dee\""},
      {R"({"axes": [{"name": "Steer", "positive": ["D"], "sensitivty": 2}]})",
       "axes[0] \"Steer\": unknown field \"sensitivty\""},
      {R"({"axes": [{"name": "Steer", "positive": ["D"], "gamepadAxis": "LeftX"}]})",
       "needs exactly one source"},
      {R"({"axes": [{"name": "Steer", "gamepadAxis": "LeftX", "dead": 1.5}]})",
       "\"dead\" must lie between 0 and"},
      {R"({"buttons": [{"name": "Horn", "keys": []}]})",
       "buttons[0] \"Horn\": needs a non-empty \"keys\" list"},
      {R"({"axes": [], "button": []})", "unknown field \"button\""},
      // Out of range for a double: the library's other kind of error ended the game.
      {"6e666", "line 1, column 1: number overflow parsing '6e666'"},
      {R"({"axes": [{"name": "Steer", "gravity": -1e999}]})", "line 1, column 40: number overflow"},
      // 2^32 read as gamepad 0.
      {R"({"axes": [{"name": "Steer", "gamepadAxis": "LeftX", "gamepad": 4294967296}]})",
       "\"gamepad\" must be -1 (any) or a slot 0..3"},
      {kDeepMap.c_str(), "line 1, column 166: nested deeper than 128 levels"},
  };
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-input.json");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    // Without this the row with no text would find a file left from elsewhere, and a shorter row
    // would depend on the old one being truncated.
    std::filesystem::remove(path);
    // The stream is a temporary that closes at the end of this statement, so the text is fully on
    // disk before Load reads it.
    if (row.text) std::ofstream(path) << row.text;
    // A new capture for each row, so the count below covers one load.
    engine::LogCapture log;
    const engine::InputMap map = engine::InputMap::Load(path.string());
    // One bad entry rejects the whole map: nothing from the broken file is mixed into the
    // defaults.
    EXPECT_TRUE(map == engine::InputMap::Defaults());
    // Has to stop the test on failure, because back() on an empty list of records is undefined.
    ASSERT_EQ(log.ErrorCount(), 1);
    const std::string& message = log.Records().back().message;
    EXPECT_THAT(message, ::testing::HasSubstr("Input map '" + path.string() + "'"));
    EXPECT_THAT(message, ::testing::HasSubstr(row.error));
    EXPECT_THAT(message, ::testing::HasSubstr("using the built-in defaults"));
  }
  std::filesystem::remove(path);
}

}  // namespace
