// The generated car models: a smooth closed-enough shell of the ordered size, panels and glass cut
// from the same skin (on the surface, edge to edge with the shell), lamps just proud of it, hinges on
// the edges they swing about, collision hulls that meet walls and kerbs where they should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "cargen/CarModel.h"
#include "cargen/CarParams.h"

namespace {

using engine::Vector3;

const std::string kCars = std::string(ZAVRIN_SOURCE_DIR) + "/tools/cargen/cars/";
const char* kIds[] = {"Hatchback", "Saloon", "Pickup", "Van", "HotHatch", "Coupe", "MuscleCar", "Supercar"};

cargen::CarParams Load(const std::string& id) {
  engine::LoadResult<cargen::CarParams> loaded = cargen::LoadCarParams(kCars + id + ".json");
  EXPECT_TRUE(loaded.Ok()) << loaded.Error();
  return loaded ? std::move(loaded.Value()) : cargen::CarParams{};
}

using Key = std::tuple<long, long, long>;
Key Quantise(const Vector3& v) {  // 0.1 mm cells: parts rebuilt from their origin land in the same one
  return {std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4)};
}
using Edge = std::pair<Key, Key>;
Edge MakeEdge(const Vector3& a, const Vector3& b) {
  Key ka = Quantise(a), kb = Quantise(b);
  return ka < kb ? Edge{ka, kb} : Edge{kb, ka};
}

// Edges (car frame) of every triangle of a part, counted.
void AddEdges(const cargen::CarPart& part, std::map<Edge, int>& edges) {
  const auto& v = part.mesh->Vertices();
  for (int s = 0; s < part.mesh->SubMeshCount(); ++s) {
    const auto& t = part.mesh->Triangles(s);
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      for (int k = 0; k < 3; ++k) {
        const Edge e = MakeEdge(v[t[i + k]] + part.position, v[t[i + (k + 1) % 3]] + part.position);
        if (e.first != e.second) ++edges[e];  // where the skin closes to a point, edges shrink to nothing
      }
  }
}

class CargenModel : public ::testing::TestWithParam<const char*> {};

TEST_P(CargenModel, ShellIsSmoothDenseAndOfTheOrderedSize) {
  const cargen::CarParams p = Load(GetParam());
  const cargen::CarModel model(p);
  const cargen::CarPart* body = model.Find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_GE(body->mesh->VertexCount(), 5000u);
  EXPECT_LE(body->mesh->VertexCount(), 22000u);

  // The skin with everything cut from it put back spans the car: width and length exactly, the
  // roof at the height, the sills at the ride height.
  Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const cargen::CarPart& part : model.Parts()) {
    if (part.kind != cargen::PartKind::Body && part.kind != cargen::PartKind::Panel &&
        part.kind != cargen::PartKind::Glass)
      continue;
    const auto& v = part.mesh->Vertices();
    const auto& n = part.mesh->Normals();
    ASSERT_EQ(n.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const Vector3 q = v[i] + part.position;
      ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << part.name;
      ASSERT_NEAR(n[i].Magnitude(), 1.0f, 1e-4f) << part.name << " vertex " << i;
      lo = Vector3::Min(lo, q);
      hi = Vector3::Max(hi, q);
    }
  }
  EXPECT_NEAR(hi.x - lo.x, p.width, 0.002f);
  EXPECT_NEAR(hi.x + lo.x, 0.0f, 1e-4f) << "symmetric about x = 0";
  EXPECT_NEAR(hi.z - lo.z, p.length, 1e-3f);
  EXPECT_NEAR(hi.z, 0.5f * p.wheelbase + p.frontOverhang, 1e-3f) << "origin at the middle of the wheelbase";
  EXPECT_NEAR(hi.y, p.height, 0.01f);
  EXPECT_NEAR(lo.y, p.rideHeight, 0.005f);

  // Smooth: neighbouring triangles of the paint barely turn against each other away from the cut
  // lines (the arches and the ends are allowed their creases): 95 % within 20 degrees of their
  // vertices' normals.
  const auto& v = body->mesh->Vertices();
  const auto& n = body->mesh->Normals();
  const auto& t = body->mesh->Triangles(0);
  int smooth = 0, total = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
    if (face.Magnitude() < 1e-9f) continue;
    face = face / face.Magnitude();
    ++total;
    // Clockwise fronts: the face normal and the vertex normals agree in sign.
    const Vector3 avg = n[t[i]] + n[t[i + 1]] + n[t[i + 2]];
    ASSERT_GT(Vector3::Dot(face, avg), 0.0f) << "triangle " << i / 3 << " faces inwards";
    smooth += Vector3::Dot(face, avg / avg.Magnitude()) > std::cos(20.0f * 3.14159265f / 180);
  }
  EXPECT_GT(smooth, total * 95 / 100);
}

// What a wall or a kerb meets: the band round the body stands a centimetre outside its outline,
// from the wheel centres up, its middle level with the centre of mass; the lower hull's floor is
// clear of most of a tyre and rises beyond the axles.
TEST_P(CargenModel, TheCollisionHullsMeetWallsLevelWithTheCentreOfMassAndKerbsAtTheTyres) {
  const cargen::CarParams p = Load(GetParam());
  const cargen::CarModel model(p);
  const cargen::CarPart* band = model.Find("Hull Band");
  const cargen::CarPart* lower = model.Find("Hull Lower");
  const cargen::CarPart* body = model.Find("Body");
  ASSERT_NE(band, nullptr);
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(band->kind, cargen::PartKind::Collision);
  Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vector3& v : band->mesh->Vertices()) {
    lo = Vector3::Min(lo, v + band->position);
    hi = Vector3::Max(hi, v + band->position);
  }
  EXPECT_NEAR(lo.y, p.wheelRadius, 1e-4f);
  EXPECT_NEAR(0.5f * (lo.y + hi.y), model.CentreOfMass().y, 1e-4f);
  float bodyHalf = 0, bodyFront = -1e9f, bodyRear = 1e9f;
  for (const Vector3& v : body->mesh->Vertices()) {
    const Vector3 q = v + body->position;
    bodyHalf = std::max(bodyHalf, std::fabs(q.x));
    bodyFront = std::max(bodyFront, q.z);
    bodyRear = std::min(bodyRear, q.z);
  }
  EXPECT_NEAR(hi.x, bodyHalf + 0.01f, 2e-3f);
  EXPECT_NEAR(-lo.x, bodyHalf + 0.01f, 2e-3f);
  EXPECT_NEAR(hi.z, bodyFront + 0.01f, 2e-3f);
  EXPECT_NEAR(lo.z, bodyRear - 0.01f, 2e-3f);
  EXPECT_LT(band->friction, 0.6f) << "the band slides along a wall";

  const float floor = std::max(p.rideHeight, 0.65f * p.wheelRadius);
  for (const Vector3& v : lower->mesh->Vertices()) {
    const Vector3 q = v + lower->position;
    const float beyond = std::max(0.0f, std::fabs(q.z) - 0.5f * p.wheelbase);
    ASSERT_GE(q.y, floor + 0.3f * beyond - 1e-4f) << "z " << q.z;
  }
}

TEST_P(CargenModel, PanelsAndGlassLieOnTheSkinEdgeToEdgeWithTheShell) {
  const cargen::CarModel model(Load(GetParam()));
  std::map<Edge, int> skin;
  for (const cargen::CarPart& part : model.Parts())
    if (part.kind == cargen::PartKind::Body || part.kind == cargen::PartKind::Panel ||
        part.kind == cargen::PartKind::Glass)
      AddEdges(part, skin);
  int panels = 0;
  for (const cargen::CarPart& part : model.Parts()) {
    if (part.kind != cargen::PartKind::Panel && part.kind != cargen::PartKind::Glass) continue;
    ++panels;
    double worst = 0;
    const auto& vertices = part.mesh->Vertices();
    for (size_t i = 0; i < vertices.size(); i += 3)
      worst = std::max(worst, model.Surface().DistanceToSection(vertices[i] + part.position));
    EXPECT_LT(worst, 0.002) << part.name << " leaves the skin";
    // An edge only this part uses is its outline: it must meet the shell or a neighbour there.
    std::map<Edge, int> own;
    AddEdges(part, own);
    // A pickup's tailgate alone has a free edge: its top, along the open bed (which starts 12 cm
    // ahead of the tail).
    const long bedLine = std::lround((model.Surface().RearZ() + 0.12) * 1e4);
    int outline = 0, open = 0;
    for (const auto& [edge, count] : own) {
      if (count != 1) continue;
      ++outline;
      const bool alongBed = std::get<2>(edge.first) == bedLine && std::get<2>(edge.second) == bedLine;
      open += skin[edge] < 2 && !alongBed;
    }
    EXPECT_GT(outline, 8) << part.name;
    EXPECT_EQ(open, 0) << part.name << ": " << open << " of " << outline << " outline edges meet nothing";
  }
  EXPECT_GE(panels, 10);  // two doors, bonnet, boot, two bumpers, four windows at the least
}

TEST_P(CargenModel, LampsSitJustProudOfTheSkin) {
  const cargen::CarModel model(Load(GetParam()));
  std::set<std::string> types;
  int lamps = 0;
  for (const cargen::CarPart& part : model.Parts()) {
    if (part.kind != cargen::PartKind::Lamp) continue;
    ++lamps;
    types.insert(part.lightType);
    ASSERT_GT(part.mesh->VertexCount(), 8u) << part.name;
    // 4 mm out along the normal: stepping back along it lands on the skin.
    const auto& v = part.mesh->Vertices();
    const auto& n = part.mesh->Normals();
    for (size_t i = 0; i < v.size(); ++i) {
      const Vector3 q = v[i] + part.position;
      ASSERT_GT(model.Surface().DistanceToSection(q), 0.002) << part.name;
      ASSERT_LT(model.Surface().DistanceToSection(q - n[i] * 0.004f), 0.001) << part.name;
    }
    EXPECT_NE(part.onMaterial, part.materials.front()) << part.name;
  }
  EXPECT_EQ(lamps, 10);  // two each of headlights, brake and reversing lights; four indicators
  EXPECT_EQ(types, (std::set<std::string>{"Brake", "Main", "Reverse", "TurnLeft", "TurnRight"}));
}

INSTANTIATE_TEST_SUITE_P(Cars, CargenModel, ::testing::ValuesIn(kIds));

// The saloon's hinges, worked out from its file: front axle 1.375, arch radius 0.32 + 0.06, so the
// front doors' front edge is 1.375 - 0.38 - 0.06 = 0.935; the bonnet's rear edge is the windscreen's
// foot, nose 1.375 + 0.95 = 2.325 less the 1.2 bonnet = 1.125; the boot's front edge is the foot of
// the rear window less 1 cm, tail -2.375 + 0.95 - 0.01 = -1.435.
TEST(CargenModelHinges, SaloonPanelsSwingAboutTheirEdges) {
  const cargen::CarModel model(Load("Saloon"));
  struct Row {
    const char* name;
    float z;
    Vector3 axis;
    bool onSide;  // the hinge is on the side at the belt, else on the centre line on top
  };
  const std::vector<Row> rows = {
      {"Door FR", 0.935f, {0, -1, 0}, true},  // rear edge swings out to +x
      {"Door FL", 0.935f, {0, 1, 0}, true},
      {"Bonnet", 1.125f, {-1, 0, 0}, false},  // front edge lifts
      {"Boot", -1.435f, {1, 0, 0}, false},    // rear edge lifts
  };
  for (const Row& r : rows) {
    const cargen::CarPart* part = model.Find(r.name);
    ASSERT_NE(part, nullptr) << r.name;
    EXPECT_NEAR(part->position.z, r.z, 1e-3f) << r.name;
    EXPECT_EQ(part->axis, r.axis) << r.name;
    EXPECT_LT(model.Surface().DistanceToSection(part->position), 0.002) << r.name;
    if (r.onSide) {
      EXPECT_NEAR(std::fabs(part->position.x), model.Surface().HalfWidth(r.z), 1e-3) << r.name;
      EXPECT_NEAR(part->position.y, model.Surface().BeltY(r.z), 1e-3) << r.name;
    } else {
      EXPECT_NEAR(part->position.x, 0.0f, 1e-6f) << r.name;
    }
    // The hinge is on the panel's edge: the panel lies to one side of it along z.
    float zMin = 1e9f, zMax = -1e9f;
    for (const Vector3& q : part->mesh->Vertices()) {
      zMin = std::min(zMin, q.z);
      zMax = std::max(zMax, q.z);
    }
    EXPECT_TRUE(std::fabs(zMin) < 1e-4f || std::fabs(zMax) < 1e-4f) << r.name;
  }
  EXPECT_NE(model.Find("Door RR"), nullptr);
  EXPECT_EQ(model.Find("Window R"), nullptr) << "four doors: the side glass splits at the B-pillar";
  EXPECT_NE(model.Find("Window RL"), nullptr);
}

// Two-door styles have no rear doors; a van's right side has a sliding door instead; a pickup has a
// tailgate that drops about its foot.
TEST(CargenModelHinges, StylesGetTheirOwnPanels) {
  const cargen::CarModel coupe(Load("Coupe")), van(Load("Van")), pickup(Load("Pickup"));
  EXPECT_EQ(coupe.Find("Door RR"), nullptr);
  EXPECT_NE(coupe.Find("Window L"), nullptr);
  const cargen::CarPart* slide = van.Find("Sliding Door");
  ASSERT_NE(slide, nullptr);
  EXPECT_TRUE(slide->sliding);
  EXPECT_EQ(slide->axis, (Vector3{0, 0, -1}));
  EXPECT_GT(slide->position.x, 0.0f) << "on the right";
  const cargen::CarPart* gate = pickup.Find("Tailgate");
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->axis, (Vector3{-1, 0, 0}));  // top goes back and down
  float yMin = 1e9f;
  for (const Vector3& q : gate->mesh->Vertices()) yMin = std::min(yMin, q.y);
  EXPECT_GT(yMin, -0.01f) << "the tailgate rises from its hinge";
}

}  // namespace
