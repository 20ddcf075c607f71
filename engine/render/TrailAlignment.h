#pragma once
// How a trail's ribbon turns: towards the camera (exhaust, light streaks) or flat on a surface whose
// normal is given (skid marks on the ground).
#include "engine/core/EnumNames.h"

namespace engine {

enum class TrailAlignment { View, Normal };

template <>
struct EnumNames<TrailAlignment> {
  static constexpr EnumEntry<TrailAlignment> kNames[] = {{TrailAlignment::View, "View"},
                                                         {TrailAlignment::Normal, "Normal"}};
};

}  // namespace engine
