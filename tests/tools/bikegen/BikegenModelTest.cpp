// The generated shapes and vehicles against their parameters: vertex counts of the solids and
// wheels, normals of unit length that face out of each solid, wheels and pivots where the sizes put
// them, and the parts reaching the axles they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bikegen/BoxTrailerModel.h"
#include "bikegen/MotorbikeModel.h"
#include "bikegen/WheelShape.h"
#include "meshkit/MeshBuilder.h"

namespace {

using engine::Json;
using engine::Vector3;

void ExpectUnitNormals(const engine::Mesh& m, const std::string& what) {
  ASSERT_EQ(m.Normals().size(), m.VertexCount()) << what;
  for (const Vector3& n : m.Normals()) ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f) << what;
}

struct ShapeCase {
  const char* what;
  std::function<void(meshkit::MeshBuilder&)> build;
  size_t vertices;
  Vector3 axisFrom, axisTo;  // normals point away from this segment (the solid's core)
};

TEST(BikegenShapes, VertexCountsAndOutwardNormals) {
  const std::vector<ShapeCase> cases = {
      // 6 faces of 4 corners.
      {"box",
       [](meshkit::MeshBuilder& b) {
         b.Box({1, 2, 3}, {0.4f, 0.2f, 1});
       },
       24,
       {1, 2, 3},
       {1, 2, 3}},
      // Two rings of 8 + 1 for the side, two more for the caps.
      {"tube",
       [](meshkit::MeshBuilder& b) {
         b.Tube({0, 0, 0}, {0, 0, 2}, 0.1f, 8);
       },
       36,
       {0, 0, 0.5f},
       {0, 0, 1.5f}},
      {"open tube",
       [](meshkit::MeshBuilder& b) {
         b.Tube({0, 0, 0}, {1, 1, 0}, 0.1f, 8, false);
       },
       18,
       {0, 0, 0},
       {1, 1, 0}},
      // Two caps of 4 + 1 rings, 9 vertices each.
      {"capsule",
       [](meshkit::MeshBuilder& b) {
         b.Capsule({0, 0, 0}, {0, 1, 0}, 0.2f, 8, 4);
       },
       90,
       {0, 0, 0},
       {0, 1, 0}},
      // 6 + 1 rings of 8 + 1.
      {"ellipsoid",
       [](meshkit::MeshBuilder& b) {
         b.Ellipsoid({0, 1, 0}, {0.3f, 0.1f, 0.5f}, engine::Quaternion::Euler(0, 30, 0), 8, 6);
       },
       63,
       {0, 1, 0},
       {0, 1, 0}},
      // Three rings of 8 + 1 through a bend.
      {"path",
       [](meshkit::MeshBuilder& b) {
         b.Path({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 0.05f, 8);
       },
       27,
       {0, 0, 0},
       {0, 1, 0}},
  };
  for (const ShapeCase& c : cases) {
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    c.build(b);
    const auto mesh = b.Finish(c.what);
    EXPECT_EQ(mesh->VertexCount(), c.vertices) << c.what;
    EXPECT_FALSE(mesh->Triangles(0).empty()) << c.what;
    ExpectUnitNormals(*mesh, c.what);
    if (std::string(c.what) == "path") continue;  // its bend has no single core segment
    for (size_t i = 0; i < mesh->VertexCount(); ++i) {
      const Vector3 p = mesh->Vertices()[i], seg = c.axisTo - c.axisFrom;
      float t = seg.SqrMagnitude() > 0 ? Vector3::Dot(p - c.axisFrom, seg) / seg.SqrMagnitude() : 0;
      t = std::fmin(1.0f, std::fmax(0.0f, t));
      const Vector3 away = p - (c.axisFrom + seg * t);
      if (away.SqrMagnitude() < 1e-8f) continue;  // a cap's centre line
      EXPECT_GT(Vector3::Dot(mesh->Normals()[i], away), 0.0f) << c.what << " vertex " << i;
    }
  }
}

TEST(BikegenShapes, WheelCountsBoundsAndMirror) {
  // 17 columns of the 11-point tyre profile; three two-point rim rings; the 12-sided capped hub (4
  // rings of 13); eight open 4-sided spokes (2 rings of 5).
  const auto spoked = bikegen::WheelShape::Build({0.3f, 0.1f, 0.7f, 16, 8, 0}, "spoked");
  EXPECT_EQ(spoked->SubMeshCount(), 3);
  EXPECT_EQ(spoked->VertexCount(), 187u + 102u + 52u + 80u);
  // Without spokes: a four-point dish and a two-point back plate instead, and no third sub-mesh.
  const auto disc = bikegen::WheelShape::Build({0.3f, 0.1f, 0.7f, 16, 0, 0}, "disc");
  EXPECT_EQ(disc->SubMeshCount(), 2);
  EXPECT_EQ(disc->VertexCount(), 187u + 102u + 52u + 68u + 34u);
  for (const auto* w : {spoked.get(), disc.get()}) {
    ExpectUnitNormals(*w, w->Name());
    const engine::Bounds b = w->GetBounds();
    EXPECT_NEAR(b.extents.y, 0.3f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 0.3f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 0.05f, 1e-4f);
  }
  // The tread faces away from the axle.
  for (size_t i = 0; i < spoked->VertexCount(); ++i) {
    const Vector3 p = spoked->Vertices()[i];
    const float r = std::sqrt(p.y * p.y + p.z * p.z);
    if (r > 0.299f) {
      EXPECT_GT((spoked->Normals()[i].y * p.y + spoked->Normals()[i].z * p.z) / r, 0.9f);
    }
  }
  // The dish sits on +x; the mirrored wheel has it on -x, its triangles turned to face out again.
  const auto left = meshkit::MirrorX(*disc, "left");
  ASSERT_EQ(left->VertexCount(), disc->VertexCount());
  for (size_t i = 0; i < left->VertexCount(); ++i) {
    EXPECT_FLOAT_EQ(left->Vertices()[i].x, -disc->Vertices()[i].x);
    EXPECT_FLOAT_EQ(left->Normals()[i].x, -disc->Normals()[i].x);
  }
  const auto& t = left->Triangles(0);
  const auto& v = left->Vertices();
  const Vector3 face = Vector3::Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
  EXPECT_GT(Vector3::Dot(face, left->Normals()[t[0]]), 0.0f);
}

const Json* Child(const Json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (const Json& c : node["children"])
    if (c["name"] == name) return &c;
  return nullptr;
}

Vector3 Position(const Json& node) {
  return {node["position"][0].get<float>(), node["position"][1].get<float>(),
          node["position"][2].get<float>()};
}

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 2e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 2e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 2e-4f) << what;
}

struct BikeCase {
  const char* what;
  float wheelbase, radius, rake, forkLength;
  Vector3 head;  // the fork's origin on the steering axis
};

TEST(BikegenMotorbike, WheelsAndSteeringHeadFollowTheParameters) {
  const std::vector<BikeCase> cases = {
      // Axle at (0, 0.31, 0.7); 0.68 m up the axis at 24 degrees: 0.6212 up, 0.2766 back.
      {"defaults", 1.4f, 0.31f, 24, 0.68f, {0, 0.9312f, 0.4234f}},
      // No rake: the head straight above the axle.
      {"upright fork", 1.6f, 0.34f, 0, 0.68f, {0, 1.02f, 0.8f}},
      // 30 degrees on a 0.6 m fork: 0.5196 up, 0.3 back.
      {"raked", 1.4f, 0.31f, 30, 0.6f, {0, 0.8296f, 0.4f}},
  };
  for (const BikeCase& c : cases) {
    bikegen::BikeParams p;
    p.wheelbase = c.wheelbase;
    p.wheelRadius = c.radius;
    p.forkRake = c.rake;
    p.forkLength = c.forkLength;
    const bikegen::GeneratedVehicle bike = bikegen::MotorbikeModel(p).Build();
    const Json& root = bike.templateJson;
    EXPECT_EQ(root["name"], "Motorbike");
    EXPECT_FLOAT_EQ(root["components"][0]["fields"]["mass"].get<float>(), 200.0f);
    const Json* fork = Child(root, "FrontFork");
    ASSERT_NE(fork, nullptr) << c.what;
    ExpectNear(Position(*fork), c.head, c.what);
    EXPECT_NEAR((*fork)["rotation"][0].get<float>(), -c.rake, 1e-4f) << c.what;
    // The fork's sliders reach 2 cm past the axle, forkLength down its own axis.
    const bikegen::VehiclePart* forkMesh = bike.Find("FrontFork.gltf");
    ASSERT_NE(forkMesh, nullptr);
    EXPECT_NEAR(forkMesh->mesh->GetBounds().Min().y, -c.forkLength - 0.02f, 1e-4f) << c.what;
    // The swing arm's axle plates end 4 cm behind the rear axle, seen from the pivot 0.12 m behind
    // the middle.
    const bikegen::VehiclePart* arm = bike.Find("SwingArm.gltf");
    ASSERT_NE(arm, nullptr);
    EXPECT_NEAR(arm->mesh->GetBounds().Min().z, -0.5f * c.wheelbase + 0.12f - 0.04f, 1e-4f) << c.what;
    // Wheels: front first, their objects at the resting axles, the collider's 0.14 m of travel
    // starting half of it higher so the wheel rests on the object's origin.
    const Json* front = Child(root, "Wheel Front");
    const Json* rear = Child(root, "Wheel Rear");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(rear, nullptr);
    EXPECT_LT(front - &root["children"][0], rear - &root["children"][0]);
    ExpectNear(Position(*front), {0, c.radius, 0.5f * c.wheelbase}, c.what);
    ExpectNear(Position(*rear), {0, c.radius, -0.5f * c.wheelbase}, c.what);
    const Json& collider = (*front)["components"][0]["fields"];
    EXPECT_NEAR(collider["center"][1].get<float>(), 0.07f, 1e-4f) << c.what;
    EXPECT_NEAR(collider["suspensionSpring"]["targetPosition"].get<float>(), 0.5f, 1e-6f) << c.what;
    EXPECT_NEAR((*front)["components"][0]["fields"]["radius"].get<float>(), c.radius, 1e-4f);
    const engine::Bounds wheel = bike.Find("WheelRear.gltf")->mesh->GetBounds();
    EXPECT_NEAR(wheel.extents.y, c.radius, 1e-4f) << c.what;
    EXPECT_NEAR(wheel.extents.x, 0.07f, 1e-4f) << c.what;  // the 0.14 m rear tyre
    for (const bikegen::VehiclePart& part : bike.parts) {
      ExpectUnitNormals(*part.mesh, part.file);
      EXPECT_EQ(part.materials.size(), static_cast<size_t>(part.mesh->SubMeshCount())) << part.file;
    }
  }
}

struct TrailerCase {
  const char* what;
  float boxLength, drawbarLength, legSetback, couplingHeight;
  Vector3 coupling, legMount;
};

TEST(BikegenTrailer, CouplingLegAndWheelsFollowTheParameters) {
  const std::vector<TrailerCase> cases = {
      // Half the 2.6 m box plus the 1.3 m drawbar. The drawbar falls from 0.47 m (under the floor, 1.0 m
      // ahead) to 0.45 m at 2.48 m; the leg 0.45 m back from the coupling, at 2.15 m: 0.4545 m.
      {"defaults", 2.6f, 1.3f, 0.45f, 0.45f, {0, 0.45f, 2.6f}, {0, 0.454459f, 2.15f}},
      // A rising drawbar: 0.47 m at 1.2 m to 0.5 m at 2.88 m; the leg at 2.5 m: 0.47 + 0.03 * 1.3 / 1.68.
      {"long", 3.0f, 1.5f, 0.5f, 0.5f, {0, 0.5f, 3.0f}, {0, 0.493214f, 2.5f}},
  };
  for (const TrailerCase& c : cases) {
    bikegen::TrailerParams p;
    p.boxLength = c.boxLength;
    p.drawbarLength = c.drawbarLength;
    p.legSetback = c.legSetback;
    p.couplingHeight = c.couplingHeight;
    const bikegen::GeneratedVehicle trailer = bikegen::BoxTrailerModel(p).Build();
    const Json& root = trailer.templateJson;
    const Json* coupling = Child(root, "TrailerConnectorPosition");
    const Json* leg = Child(root, "TrailerSupportObject");
    ASSERT_NE(coupling, nullptr);
    ASSERT_NE(leg, nullptr);
    ExpectNear(Position(*coupling), c.coupling, c.what);
    ExpectNear(Position(*leg), c.legMount, c.what);
    // With no clearance the foot reaches exactly to the ground.
    EXPECT_NEAR(trailer.Find("SupportLeg.gltf")->mesh->GetBounds().Min().y, -c.legMount.y, 1e-4f) << c.what;
    // Four wheels 1.72 m apart, axles 0.76 m apart, objects 6 cm (half the travel) above the axle.
    const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
    const Vector3 at[4] = {
        {-0.86f, 0.33f, 0.38f}, {0.86f, 0.33f, 0.38f}, {-0.86f, 0.33f, -0.38f}, {0.86f, 0.33f, -0.38f}};
    for (int i = 0; i < 4; ++i) {
      const Json* w = Child(root, names[i]);
      ASSERT_NE(w, nullptr) << names[i];
      ExpectNear(Position(*w), at[i], names[i]);
    }
    // The body: the roof 1.3 m over the 0.56 m floor, the coupling head's nose 7 cm past the point.
    const engine::Bounds body = trailer.Find("Body.gltf")->mesh->GetBounds();
    EXPECT_NEAR(body.Max().y, 1.86f, 1e-4f) << c.what;
    EXPECT_NEAR(body.Max().z, c.coupling.z + 0.07f, 1e-4f) << c.what;
    // The left wheel is the right one mirrored: its dish faces -x.
    EXPECT_NEAR(trailer.Find("WheelLeft.gltf")->mesh->GetBounds().Min().x,
                -trailer.Find("WheelRight.gltf")->mesh->GetBounds().Max().x, 1e-6f);
    for (const bikegen::VehiclePart& part : trailer.parts) {
      ExpectUnitNormals(*part.mesh, part.file);
      EXPECT_EQ(part.materials.size(), static_cast<size_t>(part.mesh->SubMeshCount())) << part.file;
    }
  }
}

}  // namespace
