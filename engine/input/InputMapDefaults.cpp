/*
 * Holds the built-in input map as JSON text and parses it on first use. The text goes through the
 * same InputMap::Parse as a file, so the same field checks and per-source defaults apply to it.
 * "Horizontal", for example, becomes two bindings: keys with gravity and sensitivity 3, and a
 * stick with dead zone 0.19. InputMap::Load returns a copy of this map when a file cannot be used.
 */
#include "engine/core/Log.h"
#include "engine/input/InputMap.h"

namespace engine {
namespace {

// Kept identical to assets/input.json (a test compares the two).
constexpr std::string_view kDefaults = R"json({
  "axes": [
    {"name": "Horizontal", "negative": ["LeftArrow", "A"], "positive": ["RightArrow", "D"], "snap": true},
    {"name": "Horizontal", "gamepadAxis": "LeftX"},
    {"name": "Vertical", "negative": ["DownArrow", "S"], "positive": ["UpArrow", "W"], "snap": true},
    {"name": "Vertical", "gamepadAxis": "LeftY"},
    {"name": "Steer", "negative": ["LeftArrow", "A"], "positive": ["RightArrow", "D"], "snap": true},
    {"name": "Steer", "gamepadAxis": "LeftX"},
    {"name": "Acceleration", "positive": ["UpArrow", "W"]},
    {"name": "Acceleration", "gamepadAxis": "RightTrigger", "dead": 0.05},
    {"name": "BrakeReverse", "positive": ["DownArrow", "S"]},
    {"name": "BrakeReverse", "gamepadAxis": "LeftTrigger", "dead": 0.05},
    {"name": "Pitch", "negative": ["K"], "positive": ["I"], "snap": true},
    {"name": "Pitch", "gamepadAxis": "LeftY"},
    {"name": "DpadX", "negative": ["Keypad4", "GamepadDpadLeft"], "positive": ["Keypad6", "GamepadDpadRight"],
     "gravity": 1000, "sensitivity": 1000, "snap": true},
    {"name": "DpadY", "negative": ["Keypad2", "GamepadDpadDown"], "positive": ["Keypad8", "GamepadDpadUp"],
     "gravity": 1000, "sensitivity": 1000, "snap": true},
    {"name": "Mouse X", "mouseAxis": "X"},
    {"name": "Mouse X", "gamepadAxis": "RightX"},
    {"name": "Mouse Y", "mouseAxis": "Y"},
    {"name": "Mouse Y", "gamepadAxis": "RightY"},
    {"name": "Mouse ScrollWheel", "mouseAxis": "ScrollWheel"},
    {"name": "Mouse ScrollWheel", "negative": ["KeypadMinus"], "positive": ["KeypadPlus"]}
  ],
  "buttons": [
    {"name": "HandBrake", "keys": ["Space", "GamepadA"]},
    {"name": "Boost", "keys": ["LeftShift", "GamepadX"]},
    {"name": "NextGear", "keys": ["E", "GamepadRightShoulder"]},
    {"name": "PrevGear", "keys": ["Q", "GamepadLeftShoulder"]},
    {"name": "SwitchLights", "keys": ["L", "GamepadRightStick"]},
    {"name": "SwitchLeftTurnLights", "keys": ["Z", "GamepadDpadLeft"]},
    {"name": "SwitchRightTurnLights", "keys": ["X", "GamepadDpadRight"]},
    {"name": "SwitchAlarm", "keys": ["C", "GamepadDpadDown"]},
    {"name": "ConnectTrailer", "keys": ["T", "GamepadDpadUp"]},
    {"name": "ResetCar", "keys": ["R", "GamepadBack"]},
    {"name": "RestoreCar", "keys": ["Backspace", "GamepadLeftStick"]},
    {"name": "ChangeView", "keys": ["V", "GamepadY"]},
    {"name": "EnterExit", "keys": ["F", "GamepadB"]},
    {"name": "SwitchGearbox", "keys": ["G"]},
    {"name": "Jump", "keys": ["Space", "GamepadA"]},
    {"name": "Run", "keys": ["LeftShift", "GamepadLeftStick"]},
    {"name": "Submit", "keys": ["Return", "KeypadEnter", "GamepadA", "GamepadStart"]},
    {"name": "Cancel", "keys": ["Escape", "GamepadB"]},
    {"name": "Pause", "keys": ["Escape", "GamepadStart"]},
    {"name": "PlayReplay", "keys": ["F5", "GamepadGuide"]},
    {"name": "ReplayCamera", "keys": ["C", "GamepadY"]},
    {"name": "PauseReplay", "keys": ["P", "GamepadStart"]}
  ]
}
)json";

}  // namespace

// The view points at a string literal, so it stays valid for the whole run and costs no
// allocation.
std::string_view InputMap::DefaultsText() { return kDefaults; }

// The static is built by the first call and shared by later ones; C++ makes that initialisation
// happen once even when threads race for it. The initialiser must not go through Load: Load falls
// back to Defaults() on failure, which would re-enter the initialisation of this same static.
const InputMap& InputMap::Defaults() {
  static const InputMap map = [] {
    LoadResult<InputMap> m = Parse(kDefaults);
    if (!m) {
      // An edit that breaks the text shows up here at run time, not when compiling. The game then
      // runs on a map with no axes or buttons, and Load's fallback hands out that same empty map.
      log::Error("Input: the built-in input map does not read: {}", m.Error());
      return InputMap{};
    }
    // Moves the list out of the result, which is local to the lambda, instead of copying it.
    return std::move(m.Value());
  }();
  return map;
}

}  // namespace engine
