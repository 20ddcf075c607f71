#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// What the indicators are doing; Alarm is the hazard lights, both sides together.
enum class TurnsStates : int32_t {
  Off = 0,
  Left = 1,
  Right = 2,
  Alarm = 3,
};

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::TurnsStates> {
  static constexpr engine::EnumEntry<Zavrin::TurnsStates> kNames[] = {{Zavrin::TurnsStates::Off, "Off"},
                                                                      {Zavrin::TurnsStates::Left, "Left"},
                                                                      {Zavrin::TurnsStates::Right, "Right"},
                                                                      {Zavrin::TurnsStates::Alarm, "Alarm"}};
};
