/*
 * Models trackside props in code and places them around a circuit or along a town's streets. Small
 * builders fill a TrackMesh from cylinders, cones and boxes; AddToCircuit and AddToTown then
 * create scene objects through Prop, many of which can share one mesh, and hand the meshes to the
 * track. Distances from the road are checked by CheckRule before anything is added, so a failed
 * call leaves the track and the object list as they were. Scattered items draw on a hash of their
 * place instead of a random generator, which keeps the output repeatable.
 */
#include "trackgen/Scenery.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "trackgen/SceneParts.h"
#include "trackgen/TrackMesh.h"

namespace trackgen {

using engine::Json;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kBark = "materials/tracks/Bark.json";
constexpr const char* kLeaves = "materials/tracks/Leaves.json";
constexpr const char* kBushLeaves = "materials/tracks/BushLeaves.json";
constexpr const char* kTyre = "materials/Tyre.json";
constexpr const char* kFence = "materials/tracks/Fence.json";
constexpr const char* kConcrete = "materials/Concrete.json";
constexpr const char* kSeats = "materials/tracks/Seats.json";
constexpr const char* kRoof = "materials/tracks/Roof.json";
constexpr const char* kGantry = "materials/tracks/Gantry.json";
constexpr const char* kGantrySign = "materials/tracks/GantrySign.json";
constexpr const char* kLampPost = "materials/tracks/LampPost.json";
constexpr const char* kLampGlow = "materials/tracks/LampGlow.json";

// A fixed hash of a place in a row: the same rows every run, no random stream involved.
double Pick(uint32_t index, uint32_t salt) {
  // `index` is the place and `salt` the question asked about it, so one place gets unrelated
  // answers for "is there a tree", "how far out" and "which way round". A new decision needs a
  // salt of its own, or it will move in step with an old one.
  uint32_t h = index * 0x9e3779b1u ^ salt * 0x85ebca77u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  // The top 24 bits divided by 2^24 give a value from 0 up to, but not including, 1. A test such
  // as Pick(...) < 0.45 therefore passes for about 45 % of places.
  return static_cast<double>(h >> 8) / 16777216.0;
}

// A closed cylinder standing on `base` (its axis up), `segments` sides.
void Cylinder(TrackMesh& m, const Vector3& base, float radius, float height, int segments) {
  // Builds the side and the top disc; the underside is left open.
  const Vector3 up{0, 1, 0};
  const uint32_t topCentre = m.Vertex(base + up * height, up, {0.5f, 0.5f});
  for (int k = 0; k < segments; ++k) {
    const double a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments;
    const Vector3 n0{static_cast<float>(std::sin(a0)), 0, static_cast<float>(std::cos(a0))};
    const Vector3 n1{static_cast<float>(std::sin(a1)), 0, static_cast<float>(std::cos(a1))};
    const float u0 = static_cast<float>(k) / segments, u1 = static_cast<float>(k + 1) / segments;
    // Side normals point straight out and are equal where two segments meet, so the side shades as
    // round even with six segments.
    const uint32_t a = m.Vertex(base + n0 * radius, n0, {u0, 1});
    const uint32_t b = m.Vertex(base + n1 * radius, n1, {u1, 1});
    const uint32_t c = m.Vertex(base + n1 * radius + up * height, n1, {u1, 0});
    const uint32_t d = m.Vertex(base + n0 * radius + up * height, n0, {u0, 0});
    m.Quad(a, b, c, d);
    // The rim points are added a second time with an upward normal. Sharing the side's vertices
    // would smear the light across the top edge.
    const uint32_t t0 = m.Vertex(base + n0 * radius + up * height, up, {u0, 0});
    const uint32_t t1 = m.Vertex(base + n1 * radius + up * height, up, {u1, 0});
    m.Triangle(topCentre, t0, t1);
  }
}

// A cone on `base` narrowing to a point `height` above, with a floor.
void Cone(TrackMesh& m, const Vector3& base, float radius, float height, int segments) {
  const Vector3 up{0, 1, 0}, down{0, -1, 0};
  // A cone's side leans back by radius over height, so its normal is the outward direction plus
  // that much up. For radius 2 and height 3.4 the slope is 0.588 and the normal about 0.86 out and
  // 0.51 up, at right angles to the side. `height` must not be zero.
  const float slope = radius / height;
  const uint32_t floorCentre = m.Vertex(base, down, {0.5f, 0.5f});
  for (int k = 0; k < segments; ++k) {
    const double a0 = 2 * kPi * k / segments, a1 = 2 * kPi * (k + 1) / segments,
                 am = 2 * kPi * (k + 0.5) / segments;
    const Vector3 r0{static_cast<float>(std::sin(a0)), 0, static_cast<float>(std::cos(a0))};
    const Vector3 r1{static_cast<float>(std::sin(a1)), 0, static_cast<float>(std::cos(a1))};
    const Vector3 rm{static_cast<float>(std::sin(am)), 0, static_cast<float>(std::cos(am))};
    auto normal = [&](const Vector3& r) { return (r + up * slope).Normalized(); };
    const uint32_t a = m.Vertex(base + r0 * radius, normal(r0), {0, 1});
    const uint32_t b = m.Vertex(base + r1 * radius, normal(r1), {1, 1});
    // The point has no single normal, so each segment gets its own tip vertex, with the normal of
    // the segment's middle angle.
    const uint32_t tip = m.Vertex(base + up * height, normal(rm), {0.5f, 0});
    m.Triangle(tip, b, a);
    const uint32_t f0 = m.Vertex(base + r0 * radius, down, {0, 0});
    const uint32_t f1 = m.Vertex(base + r1 * radius, down, {1, 0});
    m.Triangle(floorCentre, f1, f0);
  }
}

Json Vec3(double x, double y, double z) {
  return SceneParts::Vec({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
}

// A drawn object showing one of the track's meshes; `collider` (size, centre) makes it solid.
Json Prop(const std::string& name, const std::string& mesh, const std::vector<std::string>& materials,
          const Vector3& position, float heading, float scale, const Vector3* colliderSize,
          const Vector3* colliderCentre) {
  // `colliderSize` decides whether there is a collider, and `colliderCentre` is read whenever it
  // is set, so pass both or neither. Heading 0 and scale 1 are left out of the object.
  Json o = SceneParts::Object(name, position);
  if (heading != 0) o["rotation"] = Json::array({0, SceneParts::Round(heading), 0});
  if (scale != 1) o["scale"] = SceneParts::Vec({scale, scale, scale});
  Json components = Json::array();
  if (colliderSize)
    components.push_back(SceneParts::Component(
        "BoxCollider",
        {{"size", SceneParts::Vec(*colliderSize)}, {"center", SceneParts::Vec(*colliderCentre)}}));
  components.push_back(SceneParts::Component("MeshFilter", {{"sharedMesh", mesh}}));
  components.push_back(SceneParts::Component("MeshRenderer", {{"materials", materials}}));
  o["components"] = std::move(components);
  return o;
}

// The trunk reaches 2.4 m, inside the lower cone that starts at 1.6 m, so its flat top is hidden.
// The second cone starts within the first and ends at 6.2 m. Bark is used before leaves, and the
// material list in AddToCircuit must keep that order.
TrackMesh TreeMesh() {
  TrackMesh m("Tree");
  m.Use(kBark);
  Cylinder(m, {0, 0, 0}, 0.2f, 2.4f, 6);
  m.Use(kLeaves);
  Cone(m, {0, 1.6f, 0}, 2.0f, 3.4f, 8);
  Cone(m, {0, 3.4f, 0}, 1.45f, 2.8f, 8);
  return m;
}

// Cylinder and cone share radius and segment count so that their rims meet at 0.45 m; the bush is
// 1.25 m tall.
TrackMesh BushMesh() {
  TrackMesh m("Bush");
  m.Use(kBushLeaves);
  Cylinder(m, {0, 0, 0}, 1.1f, 0.45f, 7);
  Cone(m, {0, 0.45f, 0}, 1.1f, 0.8f, 7);
  return m;
}

// Eight stacks of four tyres in a row along +z, 0.66 m apart.
TrackMesh TyreWallMesh() {
  TrackMesh m("TyreWall");
  m.Use(kTyre);
  // Tyres of 0.24 m at steps of 0.25 m, and 0.64 m wide at steps of 0.66 m, leave thin gaps that
  // keep them apart to the eye. The stack centres run from z = 0 to 4.62, so the origin is at one
  // end and not in the middle.
  for (int stack = 0; stack < 8; ++stack)
    for (int layer = 0; layer < 4; ++layer)
      Cylinder(m, {0, 0.25f * static_cast<float>(layer), 0.66f * static_cast<float>(stack)}, 0.32f, 0.24f, 8);
  return m;
}

// Terraces rising away from the road (local -x is the road side), a back wall and a roof on posts.
TrackMesh GrandstandMesh(float length) {
  TrackMesh m("Grandstand");
  const float half = length / 2;
  m.Use(kConcrete);
  // Box takes a centre and half sizes, so each tier is a block from the ground up to h, from 0.5 m
  // at the front to 4.35 m at the back. The first one's front face is at x = -5.6, the half depth
  // that AddToCircuit uses to place the stand.
  for (int tier = 0; tier < 8; ++tier) {
    const float h = 0.5f + 0.55f * static_cast<float>(tier);
    m.Box({-5.0f + 1.2f * static_cast<float>(tier), h / 2, 0}, {0.6f, h / 2, half}, 0);
  }
  m.Box({4.9f, 4.5f, 0}, {0.2f, 4.5f, half}, 0);
  // Seven posts at six equal steps. The extra 0.01 keeps the last one when the float sum ends up
  // slightly beyond `half`.
  for (float z = -half; z <= half + 0.01f; z += length / 6) m.Box({-5.4f, 4.5f, z}, {0.15f, 4.5f, 0.15f}, 0);
  m.Use(kSeats);
  for (int tier = 0; tier < 8; ++tier) {
    const float h = 0.5f + 0.55f * static_cast<float>(tier);
    m.Box({-5.3f + 1.2f * static_cast<float>(tier), h + 0.2f, 0}, {0.2f, 0.2f, half - 0.3f}, 0);
  }
  m.Use(kRoof);
  m.Box({-0.2f, 9.1f, 0}, {5.6f, 0.1f, half + 0.5f}, 0);
  return m;
}

// Two posts `span` apart across the road (local x) and a beam with the start sign over it.
TrackMesh GantryMesh(float span) {
  TrackMesh m("Gantry");
  const float half = span / 2;
  m.Use(kGantry);
  // `span` is measured between post centres, so the inner faces are 0.35 m closer to the road on
  // each side.
  for (float side : {-1.0f, 1.0f}) m.Box({side * half, 4.0f, 0}, {0.35f, 4.0f, 0.35f}, 0);
  m.Box({0, 7.6f, 0}, {half + 0.35f, 0.2f, 0.4f}, 0);
  m.Box({0, 5.4f, 0}, {half + 0.35f, 0.15f, 0.3f}, 0);
  m.Use(kGantrySign);
  // The sign fills the space between the beams, from 5.6 to 7.4 m; the lower beam's underside is
  // at 5.25 m.
  m.Box({0, 6.5f, 0}, {7.0f, 0.9f, 0.45f}, 0);
  return m;
}

TrackMesh LampPostMesh() {
  TrackMesh m("LampPost");
  m.Use(kLampPost);
  Cylinder(m, {0, 0, 0}, 0.09f, 6.0f, 6);
  // The arm and lamp extend along +x to 1.55 m from the post; AddToTown picks its headings by
  // this.
  m.Box({0.7f, 5.95f, 0}, {0.75f, 0.05f, 0.06f}, 0);
  m.Use(kLampGlow);
  m.Box({1.3f, 5.85f, 0}, {0.25f, 0.06f, 0.14f}, 0);
  return m;
}

// The sample `metres` along the line from `from` (either way round).
const LineSample& Along(const CenterLine& line, size_t from, double metres) {
  const auto& s = line.Samples();
  const long n = static_cast<long>(s.size());
  // Distance becomes a whole number of samples, so the result can be off by up to half a sample
  // spacing.
  const long steps = std::lround(metres / (line.Length() / static_cast<double>(n)));
  // In C++ the remainder of a negative number is negative, hence the second + n and % n. With 400
  // samples 2.5 m apart, 120 m back from sample 5 is -48 steps: -43, then 357. The line must have
  // at least one sample.
  return s[static_cast<size_t>(((static_cast<long>(from) + steps) % n + n) % n)];
}

}  // namespace

// An offset equal to `clear` passes. Only `offset` is compared, so it should describe the side of
// the item nearest the road and not its centre. `error` is written on failure alone.
bool Scenery::CheckRule(const SceneryRule& rule, double clear, std::string& error) {
  if (rule.offset < clear) {
    error = fmt::format(
        "scenery rule \"{}\": it stands {:.1f} m from the centre line, inside the {:.1f} m kept clear for "
        "the "
        "road",
        rule.name, rule.offset, clear);
    return false;
  }
  return true;
}

bool Scenery::AddToCircuit(const CenterLine& line, size_t startSample, double roadWidth, double clear,
                           GeneratedTrack& track, Json& objects, std::string& error) {
  const auto& s = line.Samples();
  const size_t n = s.size();
  const double half = roadWidth / 2;
  const SceneryRule gantryPosts{"gantry posts", 26.0};
  const SceneryRule grandstand{"grandstand", 28.5};
  const SceneryRule trees{"trees", 29.5};
  const SceneryRule bushes{"bushes", 27.0};
  // All four checks come before the first change to `track` or `objects`. The gantry posts have
  // the smallest offset, so any `clear` above 26 m fails there first.
  for (const SceneryRule* r : {&gantryPosts, &grandstand, &trees, &bushes})
    if (!CheckRule(*r, clear, error)) return false;

  Json group = SceneParts::Object("Scenery", Vector3::Zero());
  Json children = Json::array();
  const std::vector<std::string> treeMaterials{kBark, kLeaves}, bushMaterials{kBushLeaves};
  // The collider covers the trunk from the foot to 3 m up, not the wide crown. Bushes get none.
  const Vector3 trunk{0.5f, 3.0f, 0.5f}, trunkCentre{0, 1.5f, 0};

  // The gantry a little past the start line, its posts beyond the barriers: the grid sees it ahead.
  {
    const LineSample& p = Along(line, startSample, 15);
    // The 0.35 is the posts' half width: their centres end up 26.35 m out, which puts the inner
    // faces on the checked 26 m.
    const float span = static_cast<float>(2 * (gantryPosts.offset + 0.35));
    TrackMesh gantry = GantryMesh(span);
    Json o = Prop("Start Gantry", track.MeshPath("Gantry"), gantry.Materials(), p.Position(0),
                  p.HeadingDegrees(), 1, nullptr, nullptr);
    Json posts = Json::array();
    // The gantry object has no collider of its own, since one box around it would block the road.
    // Two children at the post centres carry boxes of the posts' full size, from the ground to 8
    // m.
    for (float side : {-1.0f, 1.0f}) {
      Json post = SceneParts::Object(side < 0 ? "Post Left" : "Post Right", {side * span / 2, 4.0f, 0});
      post["components"] = Json::array({SceneParts::Component("BoxCollider", {{"size", Vec3(0.7, 8, 0.7)}})});
      posts.push_back(std::move(post));
    }
    o["children"] = std::move(posts);
    children.push_back(std::move(o));
    // The mesh is moved away here, so its materials have to be read before this point; the blocks
    // below keep the same order.
    track.meshes.push_back(std::move(gantry));
  }

  // The grandstand on the left of the straight (the parked cars stand on the right), facing the road.
  const LineSample& stand = Along(line, startSample, 40);
  const float standLength = 70;
  {
    TrackMesh mesh = GrandstandMesh(standLength);
    // The extra 5.6 m is the stand's half depth, which brings its front tier to the checked 28.5 m
    // and its centre to 34.1 m.
    const Vector3 at = stand.Position(0) - stand.Right() * static_cast<float>(grandstand.offset + 5.6);
    const Vector3 size{11.2f, 9.2f, standLength}, centre{0, 4.6f, 0};
    // Turned by 180 degrees, local -x points to the road, and that is the side with the lowest
    // tier.
    children.push_back(Prop("Grandstand", track.MeshPath("Grandstand"), mesh.Materials(), at,
                            stand.HeadingDegrees() + 180, 1, &size, &centre));
    track.meshes.push_back(std::move(mesh));
  }

  // A catch fence on top of the barriers down the straight, in front of the grandstand: drawn only,
  // the barrier's boxes are what stops a car.
  {
    TrackMesh fence("Fence");
    fence.Use(kFence);
    for (double side : {-1.0, 1.0}) {
      std::vector<Vector3> foot;
      // From 120 m before the start line to 160 m past it, 57 points for each side.
      for (double d = -120; d <= 160; d += 5) {
        const LineSample& p = Along(line, startSample, d);
        foot.push_back(p.Position(1.0f) + p.Right() * static_cast<float>(side * (clear - 2.6)));
      }
      fence.Wall(foot, 2.5f, 0.04f);
    }
    // The fence's points are already scene coordinates, so the object stays at the origin without
    // a heading.
    Json o = Prop("Catch Fence", track.MeshPath("Fence"), fence.Materials(), Vector3::Zero(), 0, 1, nullptr,
                  nullptr);
    children.push_back(std::move(o));
    track.meshes.push_back(std::move(fence));
  }

  // Tyre walls in front of the barrier on the outside of the tight corners. Drawn only: they lie
  // against the barrier's face, whose boxes stop a car, so nothing new stands in the run-off.
  {
    TrackMesh tyres = TyreWallMesh();
    int count = 0;
    const double face = clear - 3.5 - 0.35;  // the barrier's face less the tyres' half depth
    // Every second sample is 5 m at RaceTrack's spacing of 2.5 m, close to the length of one tyre
    // wall, so neighbouring walls form a row.
    for (size_t i = 0; i < n; i += 2) {
      // Tight corners: the outside is opposite the turn.
      double k = 0;
      // Averages the signed curvature over 13 samples centred on i, so one sharp sample does not
      // count as a corner and opposite bends cancel out. Adding n before the modulo keeps the
      // index from going below zero near the start of the loop: for i = 0, o = -6 and n = 400 it
      // is 394.
      for (int o = -6; o <= 6; ++o)
        k += s[(i + n + static_cast<size_t>(o + static_cast<int>(n))) % n].curvature;
      k /= 13;
      // Curvature is one over the radius, so this keeps corners tighter than 90 m, the same limit
      // as RaceTrack::kGravelRadius.
      if (std::abs(k) < 1.0 / 90.0) continue;
      const double side = k > 0 ? -1.0 : 1.0;
      const LineSample& p = s[i];
      // The mesh starts at its first stack, so moving it back 2.3 m, about half of 4.62, centres
      // the wall on the sample.
      const Vector3 at = p.Position(-0.02f) + p.Right() * static_cast<float>(side * face) -
                         Vector3{static_cast<float>(p.dx), 0, static_cast<float>(p.dz)} * 2.3f;
      children.push_back(Prop("Tyre Wall " + std::to_string(++count), track.MeshPath("TyreWall"),
                              tyres.Materials(), at, p.HeadingDegrees(), 1, nullptr, nullptr));
    }
    track.meshes.push_back(std::move(tyres));
  }

  // Woods and bushes along both sides, skipped where they would stand near another part of the road
  // or in the grandstand.
  auto nearStand = [&](const Vector3& at) {
    // A circle of 45 m around the stand's centre, which also keeps the ground behind it and beside
    // it free.
    const Vector3 c = stand.Position(0) - stand.Right() * static_cast<float>(grandstand.offset + 5.6);
    return Vector3::Distance(at, c) < standLength / 2 + 10;
  };
  int treeCount = 0, bushCount = 0;
  for (size_t i = 0; i < n; i += 5) {
    for (int side : {-1, 1}) {
      const LineSample& p = s[i];
      // Gives each side of each sample its own number: sample 5 has 10 on the left and 11 on the
      // right.
      const uint32_t key = static_cast<uint32_t>(i * 2 + (side > 0 ? 1 : 0));
      if (Pick(key, 1) < 0.45) {
        // Between 32 and 62 m from this sample.
        const double offset = trees.offset + 2.5 + Pick(key, 2) * 30.0;
        const Vector3 at = p.Position(-0.05f) + p.Right() * static_cast<float>(side * offset);
        // The offset holds for this sample only; inside a hairpin the same point may be close to
        // the other leg, so the distance to the whole line is checked as well. A rejected tree is
        // dropped and not tried elsewhere, and the numbering has no gaps because the counter moves
        // only on placement.
        if (line.DistanceTo(at.x, at.z) >= trees.offset && !nearStand(at)) {
          children.push_back(Prop("Tree " + std::to_string(++treeCount), track.MeshPath("Tree"),
                                  treeMaterials, at, static_cast<float>(Pick(key, 3) * 360.0),
                                  static_cast<float>(0.8 + 0.5 * Pick(key, 4)), &trunk, &trunkCentre));
        }
      }
      if (Pick(key, 5) < 0.35) {
        // Between 28.1 and 32.1 m out, the 1.1 being the bush's radius at scale 1.
        const double offset = bushes.offset + 1.1 + Pick(key, 6) * 4.0;
        const Vector3 at = p.Position(-0.05f) + p.Right() * static_cast<float>(side * offset);
        if (line.DistanceTo(at.x, at.z) >= bushes.offset && !nearStand(at)) {
          children.push_back(Prop("Bush " + std::to_string(++bushCount), track.MeshPath("Bush"),
                                  bushMaterials, at, static_cast<float>(Pick(key, 7) * 360.0),
                                  static_cast<float>(0.7 + 0.6 * Pick(key, 8)), nullptr, nullptr));
        }
      }
    }
  }
  // One mesh each, added after the loop, serves all trees and bushes; MeshPath was given the same
  // names as these meshes carry.
  track.meshes.push_back(TreeMesh());
  track.meshes.push_back(BushMesh());
  (void)half;
  group["children"] = std::move(children);
  objects.push_back(std::move(group));
  return true;
}

bool Scenery::AddToTown(const std::vector<double>& streetCentres, double streetWidth, double block,
                        float pavementTop, GeneratedTrack& track, Json& objects, std::string& error) {
  const double halfStreet = streetWidth / 2;
  const SceneryRule lamps{"lamp posts", 8.0};
  // Offsets here are measured from a street's centre line, and half a metre beyond the street's
  // edge must stay free. With the fixed 8 m, streets wider than 15 m are refused.
  if (!CheckRule(lamps, halfStreet + 0.5, error)) return false;
  TrackMesh lamp = LampPostMesh();
  Json group = SceneParts::Object("Street Lamps", Vector3::Zero());
  Json children = Json::array();
  // The collider follows the pole and leaves out the arm overhead.
  const Vector3 size{0.3f, 6.0f, 0.3f}, centre{0, 3.0f, 0};
  int count = 0;
  // At every corner of a block and half way along its sides, the arm over the street.
  for (size_t i = 0; i + 1 < streetCentres.size(); ++i) {
    for (size_t j = 0; j + 1 < streetCentres.size(); ++j) {
      // The same centres serve both axes and should be in ascending order, as each neighbouring
      // pair encloses a block. For centres 0 and 100 the lamps' lines are at 8 and 92. Fewer than
      // two centres give no lamps.
      const double x0 = streetCentres[i] + lamps.offset, x1 = streetCentres[i + 1] - lamps.offset;
      const double z0 = streetCentres[j] + lamps.offset, z1 = streetCentres[j + 1] - lamps.offset;
      const double mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
      const struct {
        double x, z;
        // Heading 0 leaves the arm along +x, 90 turns it to -z, 180 to -x and 270 to +z. With
        // centres 0 and 100 the four spots are (50, 8), (50, 92), (8, 50) and (92, 50), each
        // turned towards the street 8 m away.
        float heading;  // the arm (local +x) points over the nearest street
      } spots[] = {{mx, z0, 90}, {mx, z1, 270}, {x0, mz, 180}, {x1, mz, 0}};
      for (const auto& spot : spots) {
        children.push_back(Prop("Lamp Post " + std::to_string(++count), track.MeshPath("LampPost"),
                                lamp.Materials(),
                                {static_cast<float>(spot.x), pavementTop, static_cast<float>(spot.z)},
                                spot.heading, 1, &size, &centre));
      }
    }
  }
  (void)block;
  group["children"] = std::move(children);
  objects.push_back(std::move(group));
  track.meshes.push_back(std::move(lamp));
  return true;
}

}  // namespace trackgen
