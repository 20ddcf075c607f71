#pragma once
// The kinds of light: a sun (parallel rays, one of them casts shadows), a bulb, and a cone
// (headlights).
#include "engine/core/EnumNames.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

template <>
struct EnumNames<LightType> {
  static constexpr EnumEntry<LightType> kNames[] = {
      {LightType::Directional, "Directional"}, {LightType::Point, "Point"}, {LightType::Spot, "Spot"}};
};

}  // namespace engine
