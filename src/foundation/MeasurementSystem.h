#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// Unit system for speeds shown to the player.
enum class MeasurementSystem : int32_t {
  KM = 0,    // km/h
  Mile = 1,  // mph
};

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::MeasurementSystem> {
  static constexpr engine::EnumEntry<Zavrin::MeasurementSystem> kNames[] = {
      {Zavrin::MeasurementSystem::KM, "KM"}, {Zavrin::MeasurementSystem::Mile, "Mile"}};
};
