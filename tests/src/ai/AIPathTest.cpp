// The AI path: lookups on the spline through the waypoints by distance, the interpolated waypoint
// values, open and looped paths, the limits applied at creation and the registry of paths.
#include <gtest/gtest.h>

#include <vector>

#include "ai/AIPath.h"
#include "engine/core/SceneObject.h"
#include "support/SceneTestContext.h"

namespace {

using engine::Vector3;
using Zavrin::AIPath;
using Zavrin::WaypointData;

// The square of the examples: four waypoints 10 m apart, driven anticlockwise seen from above.
const std::vector<Vector3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

struct Waypoint {
  Vector3 at;
  float speedLimit = 0;
  float left = 0, right = 0;
};

class AIPathTest : public ::testing::Test {
 protected:
  // A path object built in one batch, so its waypoints are set when it is created.
  AIPath* MakePath(const std::vector<Waypoint>& points, bool looped, float maxSpeed = 150) {
    ctx.runtime.BeginConstruction();
    AIPath* path = ctx.Add<AIPath>("Path");
    path->LoopedPath = looped;
    path->MaxSpeedLimit = maxSpeed;
    for (const Waypoint& w : points) {
      engine::SceneObject* o = ctx.Create("Waypoint", &path->Owner());
      o->SetPosition(w.at);
      WaypointData data;
      data.Point = o;
      data.SpeedLimit = w.speedLimit;
      data.OvertakeZoneLeft = w.left;
      data.OvertakeZoneRight = w.right;
      path->Waypoints.push_back(data);
    }
    ctx.runtime.EndConstruction();
    return path;
  }
  AIPath* Square(bool looped) {
    std::vector<Waypoint> points;
    for (const Vector3& p : kSquare) points.push_back({p});
    return MakePath(points, looped);
  }
  static Vector3 At(AIPath& path, float dist) {
    float l, r, s;
    return path.GetRoutePosition(dist, l, r, s);
  }

  test::SceneTestContext ctx;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(AIPathTest, PositionsOnALoopedAndAnOpenSquare) {
  struct Case {
    const char* what;
    bool looped;
    float dist;
    Vector3 expected;
  };
  const std::vector<Case> cases = {
      {"loop start is waypoint 0", true, 0, kSquare[0]},
      {"loop at 10 m is waypoint 1", true, 10, kSquare[1]},
      // Halfway from 0 to 1, control points w3, w0, w1, w2: 0.5 * (5 + 7.5 - 2.5, ..., -5 + 2.5 + 0).
      {"loop midway along the first side bows outwards", true, 5, {5, 0, -1.25f}},
      {"loop closing side ends back at waypoint 0", true, 40, kSquare[0]},
      {"open path runs 30 m to its last waypoint", false, 30, kSquare[3]},
      {"open path past its end stays at the last waypoint", false, 100, kSquare[3]},
      {"open path before its start is the first waypoint", false, -5, kSquare[0]},
      // First segment of the open path: control points w0, w0, w1, w2 at t = 0.5.
      {"open path midway along its first side", false, 5, {5, 0, -0.625f}},
      // Past the first segment the open path takes its control points from its own waypoints:
      // w0, w1, w2, w3 on the second side, then w1, w2, w3 and w3 again (no wrap to w0) on the last.
      {"open path midway along its second side", false, 15, {11.25f, 0, 5}},
      {"open path at its third waypoint", false, 20, kSquare[2]},
      {"open path midway along its last side", false, 25, {5, 0, 10.625f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AIPath* path = Square(c.looped);
    EXPECT_FLOAT_EQ(path->Length(), c.looped ? 40.0f : 30.0f);
    ExpectNear(At(*path, c.dist), c.expected);
  }
}

TEST_F(AIPathTest, LoopedDistancesWrapAroundInBothDirections) {
  AIPath* path = Square(true);
  ASSERT_EQ(path->Points.size(), 5u);  // the first position repeats at the end
  ExpectNear(path->Points[4], kSquare[0]);
  EXPECT_FLOAT_EQ(path->Distances.back(), 40.0f);
  struct Case {
    float dist, same;
  };
  for (const Case& c : std::vector<Case>{{45, 5}, {-5, 35}, {-43, 37}, {83, 3}}) {
    SCOPED_TRACE(c.dist);
    ExpectNear(At(*path, c.dist), At(*path, c.same));
  }
}

TEST_F(AIPathTest, DirectionFollowsTheCurveAndIsZeroWhereItStops) {
  AIPath* loop = Square(true);
  const Zavrin::RoutePoint mid = loop->GetRoutePoint(5);
  ExpectNear(mid.Direction, {1, 0, 0}, 0.01f);  // the tangent at t = 0.5 is (25, 0, 0)
  EXPECT_NEAR(mid.Direction.Magnitude(), 1.0f, 1e-5f);
  ExpectNear(loop->GetRoutePoint(35).Direction, {0, 0, -1}, 0.01f);  // the closing side runs back
  AIPath* open = Square(false);
  const Zavrin::RoutePoint end = open->GetRoutePoint(100);
  ExpectNear(end.Position, kSquare[3]);
  EXPECT_EQ(end.Direction, Vector3::Zero());
}

TEST_F(AIPathTest, WaypointValuesInterpolateAndSpeedLimitsAreClampedAtCreation) {
  AIPath* path = MakePath(
      {{{0, 0, 0}, 20, 1, 2}, {{10, 0, 0}, 40, 3, 6}, {{20, 0, 0}, 200}, {{30, 0, 0}, -5}}, false, 150);
  EXPECT_FLOAT_EQ(path->Waypoints[2].SpeedLimit, 150.0f);
  EXPECT_FLOAT_EQ(path->Waypoints[3].SpeedLimit, 0.0f);
  const Zavrin::RoutePoint half = path->GetRoutePoint(5);
  EXPECT_FLOAT_EQ(half.SpeedLimit, 30.0f);
  EXPECT_FLOAT_EQ(half.OvertakeZoneLeft, 2.0f);
  EXPECT_FLOAT_EQ(half.OvertakeZoneRight, 4.0f);
  EXPECT_FLOAT_EQ(path->GetRoutePoint(27.5f).SpeedLimit, 37.5f);  // 150 -> 0, three quarters along
}

TEST_F(AIPathTest, MissingPointsAndTooFewWaypoints) {
  // A waypoint without a point stands at the origin; the tables are read once.
  AIPath* path = Square(false);
  path->Waypoints[1].Point = nullptr;
  ExpectNear(At(*path, 10), kSquare[1]);
  ctx.runtime.BeginConstruction();
  AIPath* holes = ctx.Add<AIPath>("Holes");
  holes->LoopedPath = false;
  holes->Waypoints.resize(2);
  holes->Waypoints[1].Point = ctx.Create("Far");
  holes->Waypoints[1].Point->SetPosition({0, 0, 8});
  ctx.runtime.EndConstruction();
  EXPECT_FLOAT_EQ(holes->Length(), 8.0f);
  ExpectNear(At(*holes, 0), Vector3::Zero());

  AIPath* single = MakePath({{{3, 0, 4}, 12}}, true);
  EXPECT_EQ(single->PointsCount, 1);
  EXPECT_TRUE(single->Points.empty());
  EXPECT_FLOAT_EQ(single->Length(), 0.0f);
  const Zavrin::RoutePoint p = single->GetRoutePoint(7);
  ExpectNear(p.Position, {3, 0, 4});
  EXPECT_EQ(p.Direction, Vector3::Zero());
  EXPECT_FLOAT_EQ(p.SpeedLimit, 12.0f);
  AIPath* none = MakePath({}, true);
  ExpectNear(none->GetRoutePoint(3).Position, Vector3::Zero());
  // A looped path whose waypoints share one spot has length 0 and stays there.
  AIPath* spot = MakePath({{{1, 2, 3}}, {{1, 2, 3}}}, true);
  ExpectNear(At(*spot, 12), {1, 2, 3});
}

TEST_F(AIPathTest, FirstRegisteredPathIsTheDefaultUntilItsSceneUnloads) {
  AIPath* first = Square(true);
  AIPath* second = Square(false);
  EXPECT_EQ(AIPath::FirstPath(), first);
  EXPECT_EQ(AIPath::AIPaths.back(), second);
  EXPECT_EQ(second->GetLastPoint(), second->Waypoints[3].Point.Get());

  engine::Scene& old = ctx.Scene();
  engine::Scene& next = ctx.runtime.CreateScene("Next");
  ctx.runtime.SetActiveScene(next);
  ctx.runtime.UnloadScene(old);
  AIPath* fresh = Square(true);
  EXPECT_EQ(AIPath::FirstPath(), fresh);
  ASSERT_EQ(AIPath::AIPaths.size(), 1u);
  EXPECT_EQ(AIPath::AIPaths[0], fresh);
}

}  // namespace
