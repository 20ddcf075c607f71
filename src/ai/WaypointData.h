#pragma once
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// One designer-placed waypoint of an AIPath.
struct WaypointData {
  static constexpr const char* kTypeName = "WaypointData";

  engine::Ref<engine::SceneObject> Point;  // where the waypoint stands
  float OvertakeZoneLeft = 0;              // metres a driver may move left of the path to overtake
  float OvertakeZoneRight = 0;             // ... and to the right
  float SpeedLimit = 0;                    // m/s

  // A missing point counts as the world origin.
  engine::Vector3 position() const {
    const engine::SceneObject* p = Point.Get();
    return p ? p->Position() : engine::Vector3::Zero();
  }

  static void Describe(engine::TypeBuilder<WaypointData>& t) {
    t.Field("Point", &WaypointData::Point)
        .Field("OvertakeZoneLeft", &WaypointData::OvertakeZoneLeft)
        .Field("OvertakeZoneRight", &WaypointData::OvertakeZoneRight)
        .Field("SpeedLimit", &WaypointData::SpeedLimit);
  }
};

}  // namespace Zavrin
