#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// Which group of a car's lamps a lamp belongs to, and which group a light command names.
enum class CarLightType : int32_t {
  Main = 0,
  Brake = 1,
  TurnLeft = 2,
  TurnRight = 3,
  Reverse = 4,
  Alarm = 5,
};

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::CarLightType> {
  static constexpr engine::EnumEntry<Zavrin::CarLightType> kNames[] = {
      {Zavrin::CarLightType::Main, "Main"},         {Zavrin::CarLightType::Brake, "Brake"},
      {Zavrin::CarLightType::TurnLeft, "TurnLeft"}, {Zavrin::CarLightType::TurnRight, "TurnRight"},
      {Zavrin::CarLightType::Reverse, "Reverse"},   {Zavrin::CarLightType::Alarm, "Alarm"}};
};
