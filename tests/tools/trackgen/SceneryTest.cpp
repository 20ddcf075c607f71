// The scenery beside the generated roads: on the circuit and in the town, loaded from assets/ the way
// the game loads them, no collider of it stands where a car drives (the road, its run-off, the
// computer drivers' path); the repeated pieces share one mesh so they draw instanced; and a rule
// that would put an object on the road is refused, naming the rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/EngineTypes.h"
#include "support/SceneTestContext.h"
#include "trackgen/PursuitTown.h"
#include "trackgen/RaceTrack.h"
#include "trackgen/Scenery.h"

namespace {

using engine::Vector3;

// Members are built before the constructor body runs, so the store and its scope are already in
// place when the scene loads. Only the load result is kept, so each test asserts `ok` before it
// looks anything up.
struct Loaded {
  explicit Loaded(const std::string& name) {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    ok = engine::SceneBuilder::LoadFile(ctx.Scene(), store, "scenes/" + name + ".json");
    ctx.Step();
  }
  // Searches the top level only and returns the first root with that name, or null; a nested
  // object of the same name is not found.
  engine::SceneObject* Root(const std::string& name) {
    for (size_t i = 0; i < ctx.Scene().RootCount(); ++i)
      if (ctx.Scene().RootAt(i)->Name() == name) return ctx.Scene().RootAt(i);
    return nullptr;
  }
  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  // Declared after the store it refers to, so it is built later and destroyed sooner. Moving it
  // above `store` would hand it an object not yet constructed.
  engine::ScopedAssetStore scope{store};
  bool ok = false;
};

// Depth first, each parent before its children and `o` itself included. It appends to `out`
// without clearing it.
void Walk(engine::SceneObject* o, std::vector<engine::SceneObject*>& out) {
  out.push_back(o);
  for (size_t i = 0; i < o->ChildCount(); ++i) Walk(o->Child(i), out);
}

// Ground distance from (x, z) to a world box's footprint (0 inside it).
double ToBox(const engine::Bounds& b, double x, double z) {
  // At most one of the two differences is positive. For a box from x = 2 to 4, a point at 1 gives
  // 1, at 3 gives 0 and at 6 gives 2. Height plays no part, so a collider hanging above the road
  // counts as standing on it.
  const double dx = std::max({static_cast<double>(b.Min().x) - x, 0.0, x - static_cast<double>(b.Max().x)});
  const double dz = std::max({static_cast<double>(b.Min().z) - z, 0.0, z - static_cast<double>(b.Max().z)});
  return std::hypot(dx, dz);
}

TEST(TrackScenery, NoCircuitColliderStandsOnTheRoadTheRunOffOrTheDriversPath) {
  Loaded race("RaceTrack");
  ASSERT_TRUE(race.ok);
  engine::SceneObject* scenery = race.Root("Scenery");
  ASSERT_NE(scenery, nullptr);
  std::vector<engine::SceneObject*> all;
  Walk(scenery, all);
  const trackgen::CenterLine line = trackgen::RaceTrack::Line();
  // What a car may reach: the road and the run-off out to the barrier's face.
  const double kept = trackgen::RaceTrack::kRoadWidth / 2 + trackgen::RaceTrack::kRunoffWidth;
  // The drivers' path, from the scene itself.
  std::vector<Vector3> path;
  if (engine::SceneObject* p = race.Root("AI Path"))
    for (size_t i = 0; i < p->ChildCount(); ++i) path.push_back(p->Child(i)->Position());
  // A missing "AI Path" leaves the list empty and stops the test here, before the leg checks below
  // could pass by having nothing to check.
  ASSERT_GT(path.size(), 50u);
  int colliders = 0;
  for (engine::SceneObject* o : all) {
    std::vector<engine::Collider*> found;
    o->GetComponents(found);
    for (engine::Collider* c : found) {
      ++colliders;
      const engine::Bounds b = c->GetBounds();
      double nearest = 1e9;
      for (const trackgen::LineSample& s : line.Samples()) nearest = std::min(nearest, ToBox(b, s.x, s.z));
      EXPECT_GE(nearest, kept) << o->Name() << " stands " << nearest << " m from the centre line";
      // The modulo joins the last point to the first, so the closing leg of the loop is probed
      // too.
      for (size_t k = 0; k < path.size(); ++k) {
        // Along each leg of the path, every metre.
        const Vector3 a = path[k], d = path[(k + 1) % path.size()] - a;
        // The step is a share of the leg, not a length: 0.04 of a 25 m leg is 1 m. The 3 m
        // allowance is for a path that leaves the centre line: an object exactly `kept` from the
        // line can be up to 3 m nearer to a path point lying 3 m to its side.
        for (float t = 0; t <= 1.0f; t += 0.04f)
          EXPECT_GE(ToBox(b, a.x + d.x * t, a.z + d.z * t), kept - 3.0)
              << o->Name() << " near the drivers' path";
      }
    }
  }
  // Without this floor, a scene that lost its colliders would pass the loops above untested.
  EXPECT_GT(colliders, 100) << "trees, the grandstand and the gantry's posts are solid";
}

TEST(TrackScenery, RepeatedPiecesShareTheirMeshAndTheCircuitHasItsLandmarks) {
  Loaded race("RaceTrack");
  ASSERT_TRUE(race.ok);
  engine::SceneObject* scenery = race.Root("Scenery");
  ASSERT_NE(scenery, nullptr);
  std::vector<engine::SceneObject*> all;
  Walk(scenery, all);
  struct Count {
    const char* prefix;
    int min;
    int found = 0;
    const engine::Mesh* mesh = nullptr;
    bool shared = true;
  } counts[] = {{"Tree ", 150},      {"Bush ", 100},    {"Tyre Wall ", 20},
                {"Start Gantry", 1}, {"Grandstand", 1}, {"Catch Fence", 1}};
  for (engine::SceneObject* o : all) {
    for (Count& c : counts) {
      // True only when the name starts with the prefix. The trailing space in "Tree " keeps out a
      // name such as "Trees".
      if (o->Name().rfind(c.prefix, 0) != 0) continue;
      ++c.found;
      auto* filter = o->GetComponent<engine::MeshFilter>();
      ASSERT_NE(filter, nullptr) << o->Name();
      const engine::Mesh* m = filter->SharedMesh();
      ASSERT_NE(m, nullptr) << o->Name() << ": its mesh did not load";
      // Compares mesh pointers, so equal copies do not count as shared. Each piece is held against
      // the one before it, and `shared` never returns to true: meshes A, B, B still fail.
      if (c.mesh && c.mesh != m) c.shared = false;
      c.mesh = m;
    }
  }
  for (const Count& c : counts) {
    EXPECT_GE(c.found, c.min) << c.prefix;
    EXPECT_TRUE(c.shared) << c.prefix << " pieces should all show one mesh";
  }
}

TEST(TrackScenery, TownLampPostsStandOnThePavementClearOfEveryStreet) {
  Loaded town("PursuitTown");
  ASSERT_TRUE(town.ok);
  engine::SceneObject* lamps = town.Root("Street Lamps");
  ASSERT_NE(lamps, nullptr);
  EXPECT_EQ(lamps->ChildCount(), 64u);
  const double half = trackgen::PursuitTown::kStreetWidth / 2;
  for (size_t i = 0; i < lamps->ChildCount(); ++i) {
    engine::SceneObject* o = lamps->Child(i);
    auto* c = o->GetComponent<engine::Collider>();
    ASSERT_NE(c, nullptr) << o->Name();
    const engine::Bounds b = c->GetBounds();
    for (int k = 0; k < trackgen::PursuitTown::kStreets; ++k) {
      // One set of centres serves both directions. The gaps below are signed, unlike those of
      // `ToBox`: a box from z = 10 to 10.4 is 10 from a street at 0, while a street centre inside
      // the box gives a negative gap. Both must hold for every street, each treated as endless.
      const double s = trackgen::PursuitTown::StreetCentre(k);
      // Clear of street k's asphalt, whichever way the street runs.
      const double alongX = std::max(static_cast<double>(b.Min().z) - s, s - static_cast<double>(b.Max().z));
      const double alongZ = std::max(static_cast<double>(b.Min().x) - s, s - static_cast<double>(b.Max().x));
      EXPECT_GE(alongX, half + 0.5) << o->Name() << " on street " << k << " (along x)";
      EXPECT_GE(alongZ, half + 0.5) << o->Name() << " on street " << k << " (along z)";
    }
  }
}

TEST(TrackScenery, ARuleInsideTheKeptClearBandIsRefusedByName) {
  struct Case {
    // The first two cases bracket the gantry posts' limit to within a metre: they fit at 25.5 and
    // are refused at 26.5. At 40.0 the same rule must still be the one named.
    double clear;
    const char* rule;  // the one named, or null when every rule fits
  } cases[] = {{25.5, nullptr}, {26.5, "gantry posts"}, {40.0, "gantry posts"}};
  const trackgen::CenterLine line = trackgen::RaceTrack::Line();
  for (const Case& c : cases) {
    trackgen::GeneratedTrack track;
    track.name = "RaceTrack";
    // Fresh for each case, so that anything the accepted case placed cannot upset the check for
    // emptiness in the refused ones.
    engine::Json objects = engine::Json::array();
    std::string error;
    const bool ok =
        trackgen::Scenery::AddToCircuit(line, trackgen::RaceTrack::StartSample(line),
                                        trackgen::RaceTrack::kRoadWidth, c.clear, track, objects, error);
    if (!c.rule) {
      EXPECT_TRUE(ok) << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.clear;
    EXPECT_NE(error.find(std::string("scenery rule \"") + c.rule + "\""), std::string::npos) << error;
    EXPECT_TRUE(objects.empty()) << "nothing placed once a rule is broken";
  }
  std::string error;
  // Checks one rule directly: 20.0 is short of the 25.5 to be kept clear, and the message must
  // give both the rule's name and its own distance to one decimal.
  EXPECT_FALSE(trackgen::Scenery::CheckRule({"bushes", 20.0}, 25.5, error));
  EXPECT_NE(error.find("\"bushes\""), std::string::npos) << error;
  EXPECT_NE(error.find("20.0 m"), std::string::npos) << error;
}

}  // namespace
