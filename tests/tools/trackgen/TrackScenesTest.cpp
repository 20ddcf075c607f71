// The generated scenes from the repository's assets, loaded the way the game loads them and run with
// real physics: they load cleanly, their AI paths stay on the road and close their loops, cars put on
// the start positions stand on asphalt, and the surfaces lie where the generator says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/Camera.h"
#include "game/GameController.h"
#include "game/SimpleCharacterController.h"
#include "game/SpawnCar.h"
#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"
#include "support/SceneTestContext.h"
#include "trackgen/DriftArena.h"
#include "trackgen/FreeRoam.h"
#include "trackgen/PursuitTown.h"
#include "trackgen/RaceTrack.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace {

using engine::Vector3;
using Zavrin::GroundType;

// One generated scene loaded from assets/ into its own runtime.
struct LoadedScene {
  // `trackOnly`: without what a playable scene brings (its cars and its game controller).
  explicit LoadedScene(const std::string& name, bool trackOnly = true) {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    loaded = engine::SceneBuilder::LoadFile(ctx.Scene(), store, "scenes/" + name + ".json");
    // Looked up before the first frame: the player's camera rig then takes it onto its mount.
    sceneCamera = ctx.Scene().Find("Main Camera");
    for (size_t i = ctx.Scene().RootCount(); trackOnly && i-- > 0;) {
      engine::SceneObject* o = ctx.Scene().RootAt(i);
      if (o->GetComponent<Zavrin::VehicleController>() || o->GetComponent<Zavrin::GameController>() ||
          o->GetComponent<SpawnCar>())
        ctx.runtime.DestroyImmediate(o);
    }
    ctx.Step();
  }
  engine::SceneObject* sceneCamera = nullptr;  // the scene's own camera, if it brings one
  std::vector<engine::SceneObject*> Respawns() {
    std::vector<engine::SceneObject*> out;
    for (size_t i = 0; i < ctx.Scene().RootCount(); ++i) {
      engine::SceneObject* o = ctx.Scene().RootAt(i);
      if (o->Tag() == "Respawn") out.push_back(o);
    }
    return out;
  }
  Zavrin::VehicleController* AddCar(const engine::SceneObject& at) {
    engine::Template* t = store.Load<engine::Template>("templates/TestCar.json");
    engine::SceneObject* o = t ? engine::Instantiate(*t, at.Position(), at.Rotation()) : nullptr;
    return o ? o->GetComponent<Zavrin::VehicleController>() : nullptr;
  }
  // The object whose collider a ray straight down onto (x, z) meets first.
  engine::SceneObject* Below(float x, float z) {
    engine::RaycastHit hit;
    if (!engine::PhysicsWorld::For(ctx.Scene())
             ->Raycast({x, 20, z}, {0, -1, 0}, hit, 40, engine::PhysicsWorld::kAllLayers,
                       engine::QueryTriggerInteraction::Ignore))
      return nullptr;
    return hit.collider ? &hit.collider->Owner() : nullptr;
  }

  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  bool loaded = false;
};

double NearestStreet(double v) {
  double best = 1e9;
  for (int k = 0; k < trackgen::PursuitTown::kStreets; ++k)
    best = std::min(best, std::abs(v - trackgen::PursuitTown::StreetCentre(k)));
  return best;
}

struct SceneCase {
  const char* name;
  size_t respawns;
  const char* path;  // the AIPath object, or null
  // How far a ground point lies outside the drivable road (0 or less: on it).
  std::function<double(double x, double z)> offRoad;
};

const std::vector<SceneCase>& Scenes() {
  static const trackgen::CenterLine race = trackgen::RaceTrack::Line();
  static const trackgen::CenterLine drift = trackgen::DriftArena::Line();
  static const std::vector<SceneCase> cases = {
      {"RaceTrack", 8, "AI Path",
       [](double x, double z) { return race.DistanceTo(x, z) - trackgen::RaceTrack::kRoadWidth / 2; }},
      {"DriftArena", 4, "Drift Path",
       [](double x, double z) { return drift.DistanceTo(x, z) - trackgen::DriftArena::kCourseWidth / 2; }},
      // In a street: within half a street width of a street's centre line, along x or z.
      {"PursuitTown", 4, "Patrol Path",
       [](double x, double z) {
         return std::min(NearestStreet(x), NearestStreet(z)) - trackgen::PursuitTown::kStreetWidth / 2;
       }},
      {"FreeRoam", 4, nullptr, nullptr},
  };
  return cases;
}

TEST(TrackScenes, LoadCleanlyWithCameraGroundDetectionStartsAndClosedPathsOnTheRoad) {
  for (const SceneCase& c : Scenes()) {
    SCOPED_TRACE(c.name);
    LoadedScene s(c.name, false);
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(s.ctx.log.ErrorCount(), 0)
        << (s.ctx.log.Records().empty() ? "" : s.ctx.log.Records()[0].message);
    engine::SceneObject* camera = s.sceneCamera;
    if (c.name == std::string("FreeRoam")) {
      // The player starts on foot: the character brings the camera.
      EXPECT_EQ(camera, nullptr);
      EXPECT_NE(s.ctx.runtime.FindObjectOfType<Zavrin::SimpleCharacterController>(), nullptr);
    } else if (c.name == std::string("RaceTrack") || c.name == std::string("DriftArena")) {
      // Driven from the start: the player's rig brings the camera, so the scene must not hold one.
      EXPECT_EQ(camera, nullptr);
      EXPECT_NE(s.ctx.runtime.FindObjectOfType<Zavrin::GameController>(), nullptr);
      EXPECT_NE(s.ctx.runtime.FindObjectOfType<Zavrin::GameController>()->PlayerCar1(), nullptr);
    } else {
      ASSERT_NE(camera, nullptr);
      EXPECT_NE(camera->GetComponent<engine::Camera>(), nullptr);
      EXPECT_EQ(camera->Tag(), "MainCamera");
    }
    EXPECT_NE(s.ctx.runtime.FindObjectOfType<Zavrin::GroundDetection>(), nullptr);
    EXPECT_EQ(s.Respawns().size(), c.respawns);
    if (!c.path) continue;

    engine::SceneObject* pathObject = s.ctx.Scene().Find(c.path);
    ASSERT_NE(pathObject, nullptr);
    Zavrin::AIPath* path = pathObject->GetComponent<Zavrin::AIPath>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(Zavrin::AIPath::FirstPath(), path);
    EXPECT_TRUE(path->LoopedPath);
    ASSERT_GE(path->Waypoints.size(), 10u);
    EXPECT_LE(path->Waypoints.size(), 150u) << "tens of waypoints, not thousands";
    for (const Zavrin::WaypointData& w : path->Waypoints) {
      ASSERT_TRUE(w.Point) << "every waypoint has its point";
      EXPECT_LE(c.offRoad(w.position().x, w.position().z), 0.0) << w.Point->Name();
      EXPECT_GT(w.SpeedLimit, 0.0f) << w.Point->Name();
    }
    // The curve between the waypoints too, every metre round the loop.
    double worst = -1e9;
    for (float d = 0; d < path->Length(); d += 1.0f) {
      const Vector3 p = path->GetRoutePoint(d).Position;
      worst = std::max(worst, c.offRoad(p.x, p.z));
    }
    EXPECT_LE(worst, 0.0);
    // Closed: the last waypoint leads back to the first no further than the other waypoints lie apart.
    float longest = 0;
    for (size_t i = 0; i + 1 < path->Waypoints.size(); ++i)
      longest = std::max(longest, Vector3::Distance(path->Points[i], path->Points[i + 1]));
    EXPECT_LE(Vector3::Distance(path->Points[path->Waypoints.size() - 1], path->Points[0]), longest * 1.05f);
    EXPECT_LT(Vector3::Distance(path->GetRoutePoint(path->Length() - 0.01f).Position, path->Points[0]),
              0.05f);
  }
}

TEST(TrackScenes, CarsOnTheStartPositionsStandOnAsphalt) {
  for (const SceneCase& c : Scenes()) {
    SCOPED_TRACE(c.name);
    LoadedScene s(c.name);
    std::vector<Zavrin::VehicleController*> cars;
    for (engine::SceneObject* start : s.Respawns()) {
      cars.push_back(s.AddCar(*start));
      ASSERT_NE(cars.back(), nullptr) << start->Name();
    }
    s.ctx.Simulate(2.0);
    EXPECT_EQ(s.ctx.log.ErrorCount(), 0);
    for (Zavrin::VehicleController* car : cars) {
      for (const auto& w : car->Wheels) {
        ASSERT_TRUE(w->IsGrounded()) << w->Owner().Name();
        ASSERT_NE(w->CurrentGroundConfig(), nullptr);
        EXPECT_EQ(w->CurrentGroundConfig()->GroundType, GroundType::Asphalt) << w->Owner().Name();
      }
      EXPECT_LT(car->RB()->Velocity().Magnitude(), 0.2f) << "settled, not rolling off a slope";
    }
  }
}

GroundType KindOf(engine::SceneObject* o) {
  auto* e = o ? o->GetComponent<Zavrin::ObjectGroundEntity>() : nullptr;
  return e ? e->GroundType : GroundType::Default;
}

TEST(TrackScenes, RaceSurfacesLieWhereTheCircuitPutsThem) {
  LoadedScene s("RaceTrack");
  const trackgen::CenterLine line = trackgen::RaceTrack::Line();
  const float half = static_cast<float>(trackgen::RaceTrack::kRoadWidth / 2);
  int road = 0, kerbs = 0, sand = 0, gravel = 0, grass = 0, samples = 0;
  const auto& all = line.Samples();
  for (size_t i = 0; i < all.size(); i += 4) {
    const auto& p = all[i];
    ++samples;
    const Vector3 centre = p.Position(), right = p.Right();
    road += s.Below(centre.x, centre.z) == s.ctx.Scene().Find("Road");
    // 8 m out on either side: run-off, whichever kind, over the ground plane.
    for (float side : {-1.0f, 1.0f}) {
      const Vector3 out = centre + right * (side * (half + 8));
      engine::SceneObject* o = s.Below(out.x, out.z);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->Name().rfind("Run-off ", 0), 0u) << o->Name() << " at sample " << i;
      sand += KindOf(o) == GroundType::Sand;
      gravel += KindOf(o) == GroundType::Gravel;
      grass += KindOf(o) == GroundType::Ground;
    }
    // In a tight corner the inside edge is a kerb.
    if (std::abs(p.curvature) > 1.0 / 80.0) {
      const Vector3 in = centre + right * ((p.curvature > 0 ? 1.0f : -1.0f) * (half + 0.6f));
      engine::SceneObject* o = s.Below(in.x, in.z);
      kerbs += o == s.ctx.Scene().Find("Kerbs") && KindOf(o) == GroundType::Asphalt;
      EXPECT_EQ(o, s.ctx.Scene().Find("Kerbs")) << "sample " << i;
    }
  }
  EXPECT_EQ(road, samples) << "the road collider runs all round";
  EXPECT_GT(kerbs, 0);
  EXPECT_GT(sand, 0);
  EXPECT_GT(gravel, 0);
  EXPECT_GT(grass, samples) << "grass is the common run-off";
  // Far from the circuit: the ground plane; beyond the run-off: a barrier.
  EXPECT_EQ(s.Below(-250, 0), s.ctx.Scene().Find("Ground Plane"));
  const Vector3 wall = all[0].Position() +
                       all[0].Right() * (half + static_cast<float>(trackgen::RaceTrack::kRunoffWidth) + 0.5f);
  // What a car meets there is one of the solid boxes the rendered barrier carries.
  const engine::SceneObject* barrier = s.Below(wall.x, wall.z);
  ASSERT_NE(barrier, nullptr);
  EXPECT_EQ(barrier->Parent(), s.ctx.Scene().Find("Barriers"));
  EXPECT_EQ(s.ctx.Scene().Find("Barriers")->GetComponent<engine::MeshCollider>(), nullptr)
      << "the rendered skin has a collider of its own";
}

// All round the circuit, on both sides and at every sample and half-way between, a car driven off
// the road meets a solid barrier box within a few centimetres of the rendered wall's face: no gap
// between boxes, and none standing proud of the wall.
TEST(TrackScenes, TheRaceBarrierIsSolidAllRoundAtItsFace) {
  LoadedScene s("RaceTrack");
  const trackgen::CenterLine line = trackgen::RaceTrack::Line();
  const float face =
      static_cast<float>(trackgen::RaceTrack::kRoadWidth / 2 + trackgen::RaceTrack::kRunoffWidth + 0.5 - 0.3);
  const auto& all = line.Samples();
  int misses = 0, off = 0, probes = 0;
  float worst = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    for (float t : {0.0f, 0.5f}) {
      const auto& a = all[i];
      const auto& b = all[(i + 1) % all.size()];
      const Vector3 centre = a.Position(0.5f) * (1 - t) + b.Position(0.5f) * t;
      const Vector3 right = (a.Right() * (1 - t) + b.Right() * t).Normalized();
      for (float side : {-1.0f, 1.0f}) {
        ++probes;
        engine::RaycastHit hit;
        const Vector3 dir = right * side;
        if (!engine::PhysicsWorld::For(s.ctx.Scene())
                 ->Raycast(centre + dir * (face - 3), dir, hit, 6, engine::PhysicsWorld::kAllLayers,
                           engine::QueryTriggerInteraction::Ignore) ||
            !hit.collider || hit.collider->Owner().Name().rfind("Barrier ", 0) != 0) {
          ++misses;
          continue;
        }
        const float error = std::fabs(hit.distance - 3);
        worst = std::max(worst, error);
        off += error > 0.06f;
      }
    }
  }
  EXPECT_EQ(misses, 0) << "of " << probes;
  EXPECT_EQ(off, 0) << "of " << probes << "; worst " << worst << " m";
}

TEST(TrackScenes, FreeRoamTerrainBandsAndMovingPlatform) {
  LoadedScene s("FreeRoam");
  auto* terrain = s.ctx.Scene().Find("Terrain")->GetComponent<Zavrin::TerrainGroundEntity>();
  ASSERT_NE(terrain, nullptr);
  struct Case {
    float x;
    GroundType kind;
  };
  // Bands along x: desert below -250, sand to -110, grass to 130, dirt to 280, desert beyond.
  for (const Case& c : std::vector<Case>{{-390, GroundType::Desert},
                                         {-200, GroundType::Sand},
                                         {0, GroundType::Ground},
                                         {200, GroundType::Dirt},
                                         {395, GroundType::Desert}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(s.Below(c.x, 15), &terrain->Owner());
    ASSERT_NE(terrain->GetGroundConfig({c.x, 0, 15}), nullptr);
    EXPECT_EQ(terrain->GetGroundConfig({c.x, 0, 15})->GroundType, c.kind);
  }
  ASSERT_NE(s.ctx.Scene().Find("TrailerSpot"), nullptr);
  engine::SceneObject* trailer = s.ctx.Scene().Find("TrailerSpot/Parked Trailer");
  ASSERT_NE(trailer, nullptr);
  auto* trailerBody = trailer->GetComponent<engine::RigidBody>();
  ASSERT_NE(trailerBody, nullptr);
  engine::SceneObject* platform = s.ctx.Scene().Find("Moving Platform");
  ASSERT_NE(platform, nullptr);
  const float y0 = platform->Position().y;
  s.ctx.Simulate(6.0);  // half of its 12 s cycle: at the top, 4 m up
  EXPECT_NEAR(platform->Position().y, y0 + 4.0f, 0.05f);
  s.ctx.Simulate(6.0);
  EXPECT_NEAR(platform->Position().y, y0, 0.05f);
  // Parked on its wheels and leg: still where it was put, at rest.
  EXPECT_LT(trailerBody->Velocity().Magnitude(), 0.05f);
  EXPECT_LT(engine::Vector3::Distance(trailer->Position(), s.ctx.Scene().Find("TrailerSpot")->Position()),
            0.5f);
}

}  // namespace
