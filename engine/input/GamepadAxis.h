#pragma once
// The analogue controls of a gamepad in the common layout. Sticks read -1..1 with +x right and +y up
// (pushed away from the player); triggers read 0..1.
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace engine {

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

constexpr int kGamepadAxisCount = 6;

template <>
struct EnumNames<GamepadAxis> {
  static constexpr EnumEntry<GamepadAxis> kNames[] = {
      {GamepadAxis::LeftX, "LeftX"},
      {GamepadAxis::LeftY, "LeftY"},
      {GamepadAxis::RightX, "RightX"},
      {GamepadAxis::RightY, "RightY"},
      {GamepadAxis::LeftTrigger, "LeftTrigger"},
      {GamepadAxis::RightTrigger, "RightTrigger"},
  };
};

}  // namespace engine
