#pragma once
// One binding of a named axis or button in the input map. A name may have several bindings (keys,
// a gamepad stick, the mouse); the name reads as the binding with the largest magnitude.
//   Keys:    moves towards its target (+1 positive held, -1 negative held, 0 both or neither) at
//            `sensitivity` units/s and falls back to 0 at `gravity` units/s; with `snap` it jumps to
//            0 first when the opposite direction is pressed.
//   Gamepad: the stick or trigger with the `dead` zone cut out and the rest rescaled to 0..1, times
//            `sensitivity`.
//   Mouse:   this frame's motion in pixels (or wheel ticks) times `sensitivity`.
// `invert` flips the sign. A button is a Keys binding with only positive keys that reacts at once.
#include <string>
#include <vector>

#include "engine/input/GamepadAxis.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class InputAxisKind { Keys, Gamepad, Mouse };
enum class MouseAxis { X, Y, ScrollWheel };

template <>
struct EnumNames<MouseAxis> {
  static constexpr EnumEntry<MouseAxis> kNames[] = {
      {MouseAxis::X, "X"}, {MouseAxis::Y, "Y"}, {MouseAxis::ScrollWheel, "ScrollWheel"}};
};

struct InputAxis {
  std::string name;
  InputAxisKind kind = InputAxisKind::Keys;
  bool button = false;  // listed under "buttons"
  std::vector<KeyCode> positive;
  std::vector<KeyCode> negative;
  GamepadAxis gamepadAxis = GamepadAxis::LeftX;
  int gamepad = -1;  // slot 0..3, or -1 for whichever connected gamepad pushes furthest
  MouseAxis mouseAxis = MouseAxis::X;
  float gravity = 3;
  float sensitivity = 3;
  float dead = 0;
  bool snap = false;
  bool invert = false;

  friend bool operator==(const InputAxis&, const InputAxis&) = default;
};

}  // namespace engine
