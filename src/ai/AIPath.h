#pragma once
#include <vector>

#include "ai/BaseAIConfigAsset.h"
#include "ai/RoutePoint.h"
#include "ai/WaypointData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// A chain of waypoints that computer drivers follow, read as a uniform Catmull-Rom spline
// parameterised by the distance along the straight segments between the waypoints. The tables are
// built once at creation: moving the waypoints later does not move the path.
class AIPath : public engine::Component {
 public:
  bool LoopedPath = true;     // the last waypoint connects back to the first
  float MaxSpeedLimit = 150;  // m/s; every waypoint's SpeedLimit is limited to [0, this] at creation
  engine::Ref<BaseAIConfigAsset> AIConfigAsset;  // for drivers on this path that have none
  std::vector<WaypointData> Waypoints;           // in driving order

  // Every path registered by the running scene(s); destroyed ones are dropped at the next
  // registration, so the first path of a freshly loaded scene becomes FirstPath.
  static inline std::vector<engine::Ref<AIPath>> AIPaths;
  static AIPath* FirstPath() { return firstPath_.Get(); }

  int PointsCount = 0;
  std::vector<engine::Vector3> Points;  // for a looped path the first position repeats at the end
  std::vector<float> Distances;         // cumulative straight-line distance to each entry of Points

  // Scratch state of the last lookup.
  int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
  float I = 0;
  engine::Vector3 P0, P1, P2, P3;

  float Length() const { return length_; }
  engine::SceneObject* GetLastPoint() const {
    return Waypoints.empty() ? nullptr : Waypoints.back().Point.Get();
  }

  void OnCreate() override;

  RoutePoint GetRoutePoint(float dist);
  engine::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                   float& speedLimit);

  static void Describe(engine::TypeBuilder<AIPath>& t) {
    t.Field("LoopedPath", &AIPath::LoopedPath)
        .Field("MaxSpeedLimit", &AIPath::MaxSpeedLimit)
        .Field("AIConfigAsset", &AIPath::AIConfigAsset)
        .Field("Waypoints", &AIPath::Waypoints);
  }

 private:
  static engine::Vector3 CatmullRom(const engine::Vector3& p0, const engine::Vector3& p1,
                                    const engine::Vector3& p2, const engine::Vector3& p3, float i);
  void CachePositionsAndDistances();

  static inline engine::Ref<AIPath> firstPath_;
  float length_ = 0;
};

}  // namespace Zavrin
