// The simulation gives the same bits for the same input: with every compiler and processor flag CI
// builds with (the golden hashes below are the same in each), and whatever is drawn per rendered
// frame (the presentation's random numbers leave the simulation's alone).
//
// A golden hash changes only when the simulation really changes. After a deliberate change, the
// failure prints the new value: put it in the one line named there.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/VehicleWheelSolver.h"
#include "scenario/CarTestGround.h"
#include "src/player/CameraRigFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Random;
using engine::Vector3;

// The golden values: the hash of every output of the runs below, bit for bit.
constexpr uint64_t kGoldenSolverRun = 0xfec1dac590054cd1;
constexpr uint64_t kGoldenDrive = 0x4e0e53a1b1461f0b;

// FNV-1a over the bits of what is fed in.
class BitHash {
 public:
  void Add(uint32_t x) {
    for (int i = 0; i < 4; ++i) {
      value_ ^= (x >> (8 * i)) & 0xFFu;
      value_ *= 0x100000001B3ull;
    }
  }
  void Add(float x) { Add(std::bit_cast<uint32_t>(x)); }
  void Add(int x) { Add(static_cast<uint32_t>(x)); }
  void Add(bool x) { Add(x ? 1u : 0u); }
  void Add(const Vector3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const engine::Quaternion& q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

std::string Hex(uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

void ExpectGolden(uint64_t actual, uint64_t golden, const char* constant) {
  EXPECT_EQ(actual, golden) << "the simulation's bits changed; if that was meant, set " << constant << " in "
                            << __FILE__ << " to " << Hex(actual);
}

// --- the two streams ---

// Presentation draws between simulation draws: the simulation still gets its seed's sequence.
TEST(RandomStreams, PresentationDrawsLeaveTheSimulationSequenceAlone) {
  Random::Simulation().Seed(77);
  Random::Presentation().Seed(77);  // as the reference: only shared state can pull the simulation off it
  Random reference(77);
  for (int frame = 0; frame < 100; ++frame) {
    for (int k = 0; k < frame % 4; ++k) Random::Presentation().Range(-1.0f, 1.0f);
    ASSERT_EQ(Random::Simulation().NextUInt32(), reference.NextUInt32()) << "draw " << frame;
  }
  EXPECT_NE(&Random::Simulation(), &Random::Presentation());
  Random::Simulation().Seed(Random::kDefaultSeed);
  Random::Presentation().Seed(Random::kPresentationSeed);
}

// The camera shake is drawn per frame: hundreds of shaken frames leave the simulation stream where
// it was, and the shake did draw (it moved the camera).
class CameraShakeStream : public test::CameraRigFixture {};

TEST_F(CameraShakeStream, ShakeDrawsOnlyFromThePresentationStream) {
  AddSceneCamera();
  test::HeldCar* heldCar = BuildCar(false);
  Zavrin::CameraPreset preset = Chase("chase");
  preset.EnableShake = true;
  Zavrin::CameraController* rig = BuildRig({preset});
  ASSERT_TRUE(rig->Initialize(heldCar));
  heldCar->velocity = {0, 0, 60};  // full shake

  const Random simulationBefore = Random::Simulation();
  const Random presentationBefore = Random::Presentation();
  int shaken = 0;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    if (rig->CurrentShakeCameraPos != Vector3::Zero()) ++shaken;
  }
  EXPECT_GT(shaken, 200);
  Random simulation = simulationBefore, presentation = presentationBefore;
  EXPECT_EQ(Random::Simulation().NextUInt32(), simulation.NextUInt32())
      << "the shake drew from the simulation";
  EXPECT_NE(Random::Presentation().NextUInt32(), presentation.NextUInt32()) << "the shake drew nothing";
}

// --- golden runs ---

// Four vehicles on the wheel solver for 300 steps of 0.02 s in 20 sub-steps: cruising with drive,
// braking hard, standing (holds), landing (bottom-out); the bodies move on by the wheels' impulses.
TEST(GoldenHash, WheelSolverRun) {
  using engine::VehicleWheelSolver;
  using engine::WheelSolverBody;
  using engine::WheelSolverResult;
  using engine::WheelSolverWheel;
  struct Vehicle {
    WheelSolverBody body;
    std::vector<WheelSolverWheel> wheels;
  };
  Random random(20270102);  // ours, not the standard library's distributions: the same everywhere
  std::vector<Vehicle> vehicles(4);
  for (size_t k = 0; k < vehicles.size(); ++k) {
    Vehicle& v = vehicles[k];
    const float mass = random.Range(900.0f, 1800.0f);
    v.body.inverseMass = 1 / mass;
    v.body.centerOfMass = {random.Range(-50.0f, 50.0f), 0.55f, random.Range(-50.0f, 50.0f)};
    const float ix = 12 / (mass * (1.4f * 1.4f + 4.3f * 4.3f)),
                iy = 12 / (mass * (1.8f * 1.8f + 4.3f * 4.3f)),
                iz = 12 / (mass * (1.8f * 1.8f + 1.4f * 1.4f));
    const float c = 0.05f * random.Range(-1.0f, 1.0f);
    const float inertia[9] = {ix, c * ix, 0, c * ix, iy, c * iy, 0, c * iy, iz};
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q) v.body.inverseInertiaWorld.m[q * 4 + r] = inertia[r * 3 + q];
    const float speed = k == 2 ? 0.0f : random.Range(8.0f, 30.0f);
    v.body.linearVelocity = {random.Range(-0.3f, 0.3f), k == 3 ? -6.0f : 0.0f, speed};
    v.body.angularVelocity = {random.Range(-0.1f, 0.1f), random.Range(-0.3f, 0.3f), 0};
    for (int i = 0; i < 4; ++i) {
      WheelSolverWheel w;
      w.radius = random.Range(0.3f, 0.38f);
      w.mass = random.Range(15.0f, 25.0f);
      w.suspensionDistance = random.Range(0.15f, 0.3f);
      w.spring = random.Range(30000.0f, 50000.0f);
      w.damper = random.Range(3000.0f, 5000.0f);
      w.forceAppPointDistance = random.Range(0.0f, 0.2f);
      w.sprungMass = mass / 4;
      w.forwardFriction = {random.Range(0.3f, 0.5f), 1, 0.8f, 0.5f, random.Range(0.8f, 1.2f)};
      w.sidewaysFriction = {random.Range(0.2f, 0.3f), 1, 0.5f, 0.75f, random.Range(0.8f, 1.2f)};
      const float x = i % 2 == 0 ? -0.8f : 0.8f, z = i < 2 ? 1.3f : -1.3f;
      w.top = v.body.centerOfMass + Vector3{x, -0.1f, z};
      w.up = {0, 1, 0};
      w.forward = Vector3{i < 2 ? random.Range(-0.1f, 0.1f) : 0.0f, 0, 1}.Normalized();
      w.hasContact = true;
      w.contactNormal = Vector3{random.Range(-0.05f, 0.05f), 1, random.Range(-0.05f, 0.05f)}.Normalized();
      w.contactPoint = w.top - w.up * (w.radius + (k == 3 ? 0.03f : random.Range(0.08f, 0.15f)));
      w.omega = speed / w.radius;
      v.wheels.push_back(w);
    }
  }
  BitHash hash;
  for (int step = 0; step < 300; ++step) {
    for (size_t k = 0; k < vehicles.size(); ++k) {
      Vehicle& v = vehicles[k];
      std::vector<WheelSolverWheel*> wheels;
      for (size_t i = 0; i < v.wheels.size(); ++i) {
        WheelSolverWheel& w = v.wheels[i];
        // Drive that changes over the run, brakes on the second vehicle.
        w.motorTorque = k == 0 && i >= 2 ? 600.0f * static_cast<float>(step % 50) / 50.0f : 0.0f;
        w.brakeTorque = k == 1 ? 3000.0f : k == 2 ? 400.0f : 0.0f;
        wheels.push_back(&w);
      }
      const WheelSolverResult r = VehicleWheelSolver::Solve(v.body, wheels, 0.02f, 20);
      v.body.linearVelocity =
          v.body.linearVelocity + r.linearImpulse * v.body.inverseMass + v.body.gravity * 0.02f;
      const float* m = v.body.inverseInertiaWorld.m;
      const Vector3& a = r.angularImpulse;
      v.body.angularVelocity = v.body.angularVelocity + Vector3{m[0] * a.x + m[4] * a.y + m[8] * a.z,
                                                                m[1] * a.x + m[5] * a.y + m[9] * a.z,
                                                                m[2] * a.x + m[6] * a.y + m[10] * a.z};
      hash.Add(r.linearImpulse);
      hash.Add(r.angularImpulse);
      for (const WheelSolverWheel& w : v.wheels) {
        hash.Add(w.grounded);
        hash.Add(w.forwardSlip);
        hash.Add(w.sidewaysSlip);
        hash.Add(w.suspensionForce);
        hash.Add(w.compression);
        hash.Add(w.omega);
        hash.Add(w.holdTime);
        hash.Add(w.holding);
        hash.Add(w.spinAngle);
        hash.Add(w.hitPoint);
        hash.Add(w.groundImpulse);
      }
    }
  }
  // The run reached what it is meant to: the braked car slowed, the standing one held.
  EXPECT_LT(vehicles[1].body.linearVelocity.z, 5.0f);
  EXPECT_TRUE(vehicles[2].wheels[0].holding);
  ExpectGolden(hash.Value(), kGoldenSolverRun, "kGoldenSolverRun");
}

// A car of the line-up on the car test ground, driven by a script for 6 simulated seconds: full
// throttle (to about 10 m/s), a turn, braking, a hand-brake turn. Every step's pose and motion, engine speed
// and gear go into the hash.
TEST(GoldenHash, DrivingScenario) {
  // A run starts from the seed, whatever the tests before it in this process drew.
  Random::Simulation().Seed(Random::kDefaultSeed);
  test::TestGround ground;
  ASSERT_TRUE(ground.loaded);
  engine::Template* hatchback = ground.store.Load<engine::Template>("templates/cars/Hatchback.json");
  ASSERT_NE(hatchback, nullptr);
  ground.ctx.runtime.BeginConstruction();
  engine::SceneObject* o =
      engine::Instantiate(*hatchback, Vector3{10, 0.03f, -196}, engine::Quaternion::Identity());
  ASSERT_NE(o, nullptr);
  auto* car = o->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  auto* driver = o->AddComponent<test::ScriptedCarControl>();
  car->SetCarControl(driver);
  ground.ctx.runtime.EndConstruction();
  engine::RigidBody* body = o->GetComponent<engine::RigidBody>();
  ASSERT_NE(body, nullptr);

  BitHash hash;
  float topSpeed = 0;
  for (int step = 0; step < 300; ++step) {
    const float t = static_cast<float>(step) * 0.02f;
    driver->acceleration = t < 3.5f ? 1.0f : 0.0f;
    driver->horizontal = t >= 2.0f && t < 3.0f ? 0.5f : t >= 4.5f ? -1.0f : 0.0f;
    driver->brakeReverse = t >= 3.5f && t < 4.5f ? 1.0f : 0.0f;
    driver->handBrake = t >= 4.5f;
    ground.ctx.Step();
    hash.Add(body->Position());
    hash.Add(body->Rotation());
    hash.Add(body->Velocity());
    hash.Add(body->AngularVelocity());
    hash.Add(car->EngineRPM());
    hash.Add(car->CurrentGear());
    topSpeed = std::max(topSpeed, car->CurrentSpeed());
  }
  EXPECT_EQ(ground.ctx.log.ErrorCount(), 0);
  EXPECT_GT(topSpeed, 8.0f) << "the car never got going: the hash pins a standing car";
  ExpectGolden(hash.Value(), kGoldenDrive, "kGoldenDrive");
}

}  // namespace
