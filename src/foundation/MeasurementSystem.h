#pragma once
#include <cstdint>

namespace Zavrin {

// Unit system for speeds shown to the player.
enum class MeasurementSystem : int32_t {
  KM = 0,    // km/h
  Mile = 1,  // mph
};

}  // namespace Zavrin
