#pragma once
// Half-line from origin along a unit direction.
#include "engine/core/Vector3.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::Forward();

  constexpr Ray() = default;
  // The direction is normalised here so distances along the ray are in metres.
  Ray(Vector3 from, Vector3 towards) : origin(from), direction(towards.Normalized()) {}

  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
