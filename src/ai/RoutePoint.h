#pragma once
#include "engine/core/Vector3.h"

namespace Zavrin {

// A point of an AIPath with the per-waypoint values interpolated there.
struct RoutePoint {
  engine::Vector3 Position;
  engine::Vector3 Direction;  // unit direction of travel; zero where the path does not advance
  float OvertakeZoneLeft = 0;
  float OvertakeZoneRight = 0;
  float SpeedLimit = 0;

  RoutePoint() = default;
  RoutePoint(const engine::Vector3& position, const engine::Vector3& direction, float overtakeZoneLeft,
             float overtakeZoneRight, float speedLimit)
      : Position(position),
        Direction(direction),
        OvertakeZoneLeft(overtakeZoneLeft),
        OvertakeZoneRight(overtakeZoneRight),
        SpeedLimit(speedLimit) {}
};

}  // namespace Zavrin
