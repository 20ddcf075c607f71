// The car test ground from the repository's assets, loaded the way the game loads it and run with
// real physics: the car stands on its wheels, each surface gives its grip to the wheels on it, the
// hand brake holds on the 10 % ramp. One more check runs the real game under a virtual display and
// looks at the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/Mesh.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/EngineTypes.h"
#include "ground/GroundConfig.h"
#include "support/GameRunner.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace {

namespace fs = std::filesystem;
using engine::Quaternion;
using engine::Vector3;

constexpr const char* kWheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
// The ramp: atan(0.1) = 5.7106 degrees, 8 m wide around x = -10, rising towards +z from z = -175;
// 10 m up the slope its surface is 10 * sin = 0.99504 m high at z = -175 + 10 * cos = -165.04963.
constexpr float kSlopeDegrees = 5.7106f;
const Vector3 kSlopeMiddle{-8.0f, 0.99504f, -165.04963f};  // 2 m right of the ramp's middle

class CarTestScene : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    ASSERT_TRUE(engine::SceneBuilder::LoadFile(ctx.Scene(), store, "scenes/CarTest.json"));
    startCar = FindCar("Test Car");
    ASSERT_NE(startCar, nullptr);
  }

  Zavrin::VehicleController* FindCar(const std::string& name) {
    engine::SceneObject* o = ctx.Scene().Find(name);
    return o ? o->GetComponent<Zavrin::VehicleController>() : nullptr;
  }

  // Another car from the same template, placed with its tyres on a surface.
  Zavrin::VehicleController* AddCar(const Vector3& position,
                                    const Quaternion& rotation = Quaternion::Identity()) {
    engine::Template* t = store.Load<engine::Template>("templates/TestCar.json");
    if (!t) return nullptr;
    engine::SceneObject* o = engine::Instantiate(*t, position, rotation);
    return o ? o->GetComponent<Zavrin::VehicleController>() : nullptr;
  }

  static std::vector<Zavrin::Wheel*> Wheels(Zavrin::VehicleController& car) {
    std::vector<Zavrin::Wheel*> out;
    for (const auto& w : car.Wheels) out.push_back(w.Get());
    return out;
  }

  test::SceneTestContext ctx;  // first: its log captures everything to the end
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  Zavrin::VehicleController* startCar = nullptr;
};

TEST_F(CarTestScene, LoadsWithoutErrorsAndTheCarIsBuiltFromItsTemplate) {
  ctx.Step();
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
  // The respawn point is where the car starts.
  engine::SceneObject* respawn = ctx.Scene().FindWithTag("Respawn");
  ASSERT_NE(respawn, nullptr);
  EXPECT_LT((respawn->Position() - startCar->Owner().Position()).Magnitude(), 0.1f);
  ASSERT_EQ(startCar->Wheels.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    Zavrin::Wheel* w = startCar->Wheels[i].Get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner().Name(), kWheelNames[i]);
    ASSERT_NE(w->WheelCollider(), nullptr);
    ASSERT_NE(w->AntiRollWheel.Get(), nullptr);
    EXPECT_EQ(w->AntiRollWheel->Owner().Name(), kWheelNames[i ^ 1]) << "partner on the same axle";
  }
  ASSERT_NE(startCar->RB(), nullptr);
  EXPECT_FLOAT_EQ(startCar->RB()->mass, 1250.0f);
  // The COM child (0, 0.5, 0.15) sets the centre of mass: below the body's middle (0.75), ahead of it.
  EXPECT_NEAR(startCar->RB()->CenterOfMass().y, 0.5f, 1e-4f);
  EXPECT_NEAR(startCar->RB()->CenterOfMass().z, 0.15f, 1e-4f);
}

TEST_F(CarTestScene, GeneratedWheelMeshIsAUnitCylinderAlongXWithCleanNormals) {
  engine::Mesh* wheel = store.Load<engine::Mesh>("meshes/Wheel.gltf");
  ASSERT_NE(wheel, nullptr);
  ASSERT_EQ(wheel->SubMeshCount(), 2);  // tyre, rim
  EXPECT_NEAR(wheel->GetBounds().Min().x, -0.5f, 1e-6f);
  EXPECT_NEAR(wheel->GetBounds().Max().x, 0.5f, 1e-6f);
  for (float e : {wheel->GetBounds().extents.y, wheel->GetBounds().extents.z}) EXPECT_NEAR(e, 1.0f, 1e-6f);
  ASSERT_EQ(wheel->Uvs().size(), wheel->VertexCount());
  int badNormals = 0, facesAgainstNormals = 0;
  for (const Vector3& n : wheel->Normals()) badNormals += std::fabs(n.Magnitude() - 1.0f) > 1e-5f;
  for (int s = 0; s < wheel->SubMeshCount(); ++s) {
    const auto& t = wheel->Triangles(s);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const auto& v = wheel->Vertices();
      // Clockwise fronts: Cross(b - a, c - a) points out of the face, the way its normals do.
      const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
      for (size_t k = 0; k < 3; ++k)
        facesAgainstNormals += Vector3::Dot(face, wheel->Normals()[t[i + k]]) <= 0;
    }
  }
  EXPECT_EQ(badNormals, 0);
  EXPECT_EQ(facesAgainstNormals, 0);
  // The tread faces away from the axis: a vertex on it at radius 1 has its normal along its radius.
  const Vector3 p = wheel->Vertices()[0], n = wheel->Normals()[0];
  EXPECT_NEAR(std::hypot(p.y, p.z), 1.0f, 1e-6f);
  EXPECT_NEAR(Vector3::Dot(n, Vector3{0, p.y, p.z}), 1.0f, 1e-5f);
}

TEST_F(CarTestScene, CarSettlesOnItsFourWheels) {
  ctx.Simulate(3.0);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
  for (Zavrin::Wheel* w : Wheels(*startCar)) EXPECT_TRUE(w->IsGrounded()) << w->Owner().Name();
  engine::RigidBody* body = startCar->RB();
  EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
  EXPECT_LT(body->AngularVelocity().Magnitude(), 0.05f);
  EXPECT_TRUE(startCar->VehicleIsGrounded());
  // Suspension tops 0.42 m above the root, half of the 0.2 m travel used at rest, radius 0.32: the
  // root ends up on the asphalt's top (y = 0), level.
  EXPECT_NEAR(startCar->Owner().Position().y, 0.0f, 0.03f);
  EXPECT_GT(startCar->Owner().Up().y, 0.999f);
}

// One car per surface; the grip each wheel takes from under it is the scene's value for that kind.
TEST_F(CarTestScene, EachSurfaceGivesItsGripToTheWheelsOnIt) {
  struct Case {
    const char* where;
    Vector3 position;  // tyres on the surface
    Zavrin::GroundType kind;
    float stiffness;
  };
  const std::vector<Case> cases = {
      {"start, asphalt zone", {0, 0, -160}, Zavrin::GroundType::Asphalt, 1.0f},
      {"sand zone (x 20..60)", {40, 0, -160}, Zavrin::GroundType::Sand, 0.45f},
      {"gravel zone (x -60..-20)", {-40, 0, -160}, Zavrin::GroundType::Gravel, 0.65f},
      {"dirt zone (x -100..-60)", {-80, 0, -160}, Zavrin::GroundType::Dirt, 0.6f},
      {"grass zone (x 60..100)", {80, 0, -160}, Zavrin::GroundType::Ground, 0.75f},
      // Terrain strip from x = -30 in 2 m cells: 0-3 sand, 7-11 grass, 15-18 dirt.
      {"terrain cells 0-3", {-26, 0, -215}, Zavrin::GroundType::Sand, 0.45f},
      {"terrain cells 7-11", {-11, 0, -215}, Zavrin::GroundType::Ground, 0.75f},
      {"terrain cells 15-18", {4, 0, -215}, Zavrin::GroundType::Dirt, 0.6f},
  };
  std::vector<Zavrin::VehicleController*> cars;
  for (const Case& c : cases) {
    Zavrin::VehicleController* car =
        &c == &cases.front() ? startCar : AddCar(c.position + Vector3{0, 0.03f, 0});
    ASSERT_NE(car, nullptr) << c.where;
    cars.push_back(car);
  }
  ctx.Simulate(3.0);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].where);
    for (Zavrin::Wheel* w : Wheels(*cars[i])) {
      ASSERT_TRUE(w->IsGrounded()) << w->Owner().Name();
      const Zavrin::GroundConfig* config = w->CurrentGroundConfig();
      ASSERT_NE(config, nullptr) << w->Owner().Name();
      EXPECT_EQ(config->GroundType, cases[i].kind) << w->Owner().Name();
      EXPECT_FLOAT_EQ(config->WheelStiffness, cases[i].stiffness) << w->Owner().Name();
      // And the tyre really works with it.
      EXPECT_FLOAT_EQ(w->WheelCollider()->forwardFriction.stiffness, cases[i].stiffness) << w->Owner().Name();
    }
  }
}

TEST_F(CarTestScene, HandBrakeHoldsTheCarOnTheTenPercentRamp) {
  const Quaternion noseUp = Quaternion::Euler(-kSlopeDegrees, 0, 0);
  const Vector3 lift = noseUp * Vector3::Up() * 0.03f;
  Zavrin::VehicleController* parked = AddCar(kSlopeMiddle + lift, noseUp);
  // The same car one lane over with the brake off: proves the ramp is steep enough to roll on.
  Zavrin::VehicleController* loose = AddCar(kSlopeMiddle + Vector3{-4.0f, 0, 0} + lift, noseUp);
  ASSERT_NE(parked, nullptr);
  ASSERT_NE(loose, nullptr);
  // The driver pulls the hand brake; the car passes it to its hand-brake wheels every step.
  auto* driver = parked->Owner().AddComponent<test::ScriptedCarControl>();
  driver->handBrake = true;
  auto* car = dynamic_cast<Zavrin::CarController*>(parked);
  ASSERT_NE(car, nullptr);
  car->SetCarControl(driver);

  ctx.Simulate(3.0);
  for (Zavrin::Wheel* w : Wheels(*parked)) ASSERT_TRUE(w->IsGrounded()) << w->Owner().Name();
  // Pitched like the ramp: its forward axis climbs 0.1 m per metre.
  const Vector3 forward = parked->Owner().Forward();
  EXPECT_NEAR(forward.y / std::hypot(forward.x, forward.z), 0.1f, 0.01f);
  const Vector3 settled = parked->Owner().Position();
  const Vector3 looseStart = loose->Owner().Position();
  ctx.Simulate(5.0);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
  EXPECT_LT((parked->Owner().Position() - settled).Magnitude(), 0.01f);
  EXPECT_LT(loose->Owner().Position().z, looseStart.z - 1.0f) << "the car without a brake rolls down";
}

// --- the real game under a virtual display ---

// The scene's camera stands ahead and to the right of the car, looking back at it: at 640 x 360 the
// car covers about x 265..370, rows 165..230, its red right side between the wheels x 285..310, rows
// 190..202; asphalt fills the bottom rows, sky the top.
TEST(CarTestSceneRender, GameShowsSkyGroundAndTheRedCar) {
  ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
  ASSERT_FALSE(test::GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
  const fs::path dir = fs::path(::testing::TempDir()) / ("zavrin-cartest-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "cartest.png").string();
  const test::GameRun run =
      test::RunGame(std::string("--assets '") + ZAVRIN_SOURCE_DIR +
                    "/assets' --quality High --scene scenes/CarTest.json --frames 5 --width 640 --height 360"
                    " --screenshot '" +
                    png + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;

  test::Image shot;
  ASSERT_TRUE(test::LoadPng(png, shot));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 360);
  const auto sky = shot.Mean(0, 0, 640, 60);
  const auto ground = shot.Mean(0, 300, 640, 360);
  const auto body = shot.Mean(285, 190, 310, 202);
  std::error_code ec;
  fs::remove_all(dir, ec);

  EXPECT_GT(sky[2], sky[0] + 0.1f) << "sky should be blue";
  // Asphalt: dark, grey (no channel far from the others), well below the sky.
  EXPECT_LT(ground[0] + ground[1] + ground[2], sky[0] + sky[1] + sky[2] - 0.6f);
  EXPECT_GT(ground[0], 0.15f);
  EXPECT_LT(std::fabs(ground[2] - ground[0]), 0.08f) << "the asphalt should be grey";
  EXPECT_GT(body[0], 0.35f) << "the car body should be lit";
  EXPECT_GT(body[0], body[1] + 0.25f) << "and red";
  EXPECT_GT(body[0], body[2] + 0.25f);
}

}  // namespace
