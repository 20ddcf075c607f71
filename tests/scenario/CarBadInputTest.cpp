// Broken cars on the car test ground: a template missing a required part says so, naming the car,
// and neither it nor the scene falls over: a sound car beside it drives exactly as it would alone.
// Broken driver values are read as the nearest sound ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "scenario/CarTestGround.h"
#include "vehicles/CarController.h"
#include "vehicles/ICarControl.h"
#include "vehicles/Wheel.h"

namespace {

using engine::Vector3;
using Zavrin::CarController;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const Vector3 kSoundCarAt{10, 0, -196};
const Vector3 kBrokenCarAt{-2, 0, -196};
constexpr int kSteps = 100;  // 2 s of full throttle

// Positions of the sound car over 2 s of full throttle with nothing else driving.
std::vector<Vector3> SoundCarAlone() {
  test::TestGround ground;
  test::ScriptedCarControl* driver = nullptr;
  CarController* car = ground.AddCar(kSoundCarAt, &driver);
  std::vector<Vector3> out;
  if (!car) return out;
  driver->acceleration = 1;
  for (int i = 0; i < kSteps; ++i) {
    ground.ctx.Step();
    out.push_back(car->Owner().Position());
  }
  return out;
}

void RemoveComponents(engine::SceneObject& root, const std::function<bool(engine::Component&)>& which) {
  std::vector<engine::Component*> found;
  root.GetComponentsInChildren<engine::Component>(found, true);
  for (engine::Component* c : found) {
    if (which(*c)) root.GetRuntime().DestroyImmediate(c);
  }
}

TEST(CarBadInput, ACarMissingAPartSaysSoAndTheSceneDrivesOn) {
  const std::vector<Vector3> alone = SoundCarAlone();
  ASSERT_EQ(alone.size(), static_cast<size_t>(kSteps));
  struct Case {
    const char* name;  // the broken car's name, which the message must carry
    std::function<void(engine::SceneObject&)> breakIt;
    const char* message;
    bool drives;  // the broken car itself still gets going under full throttle
  };
  const std::vector<Case> cases = {
      // No wheel has DriveWheel set: the engine has nothing to turn.
      {"car without drive wheel",
       [](engine::SceneObject& o) {
         for (auto& w : o.GetComponent<CarController>()->Wheels) w->DriveWheel = false;
       },
       "[car without drive wheel] CarController without a drive wheel", false},
      // COM left empty: the body keeps the centre of mass its shapes give it.
      {"car without COM", [](engine::SceneObject& o) { o.GetComponent<CarController>()->COM = {}; },
       "[car without COM] VehicleController without COM", true},
      // No rigid body: nothing to push; the wheels have no body to carry.
      {"car without rigid body",
       [](engine::SceneObject& o) {
         RemoveComponents(
             o, [](engine::Component& c) { return dynamic_cast<engine::RigidBody*>(&c) != nullptr; });
       },
       "[car without rigid body] VehicleController without a RigidBody", false},
      // No renderer anywhere in the car: its size is unknown, but it drives.
      {"car without renderer",
       [](engine::SceneObject& o) {
         RemoveComponents(
             o, [](engine::Component& c) { return dynamic_cast<engine::MeshRenderer*>(&c) != nullptr; });
         o.GetComponent<CarController>()->BaseViews.clear();
       },
       "[car without renderer] VehicleController without any MeshRenderer", true},
      // A wheel taken out from under the car before set-up: it has no vehicle above it.
      {"car with a stray wheel", [](engine::SceneObject& o) { o.FindChild("Wheel FL")->SetParent(nullptr); },
       "[Wheel] Parents without CarController", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestGround ground;
    ASSERT_TRUE(ground.loaded);
    test::ScriptedCarControl* soundDriver = nullptr;
    test::ScriptedCarControl* brokenDriver = nullptr;
    CarController* sound = ground.AddCar(kSoundCarAt, &soundDriver);
    CarController* broken = ground.AddCar(kBrokenCarAt, &brokenDriver, [&](engine::SceneObject& o) {
      o.SetName(c.name);
      c.breakIt(o);
    });
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(ground.ctx.log.Contains(c.message)) << "expected: " << c.message;
    const Vector3 brokenStart = broken->Owner().Position();
    soundDriver->acceleration = brokenDriver->acceleration = 1;
    for (int i = 0; i < kSteps; ++i) {
      ground.ctx.Step();
      // The sound car does not notice its neighbour: the same path to the bit.
      const Vector3 at = sound->Owner().Position();
      ASSERT_EQ(std::memcmp(&alone[static_cast<size_t>(i)], &at, sizeof(Vector3)), 0) << "step " << i;
    }
    const Vector3 brokenEnd = broken->Owner().Position();
    ASSERT_TRUE(Finite(brokenEnd));
    EXPECT_TRUE(std::isfinite(broken->CurrentSpeed()));
    EXPECT_TRUE(std::isfinite(broken->EngineRPM()));
    // 2 s of full throttle carry the sound car about 8 m; a car that cannot drive creeps under 0.5 m.
    const float travelled = brokenEnd.z - brokenStart.z;
    if (c.drives) {
      EXPECT_GT(travelled, 2);
    } else {
      EXPECT_LT(std::fabs(travelled), 0.5f);
    }
  }
}

// A driver that sends the same six values every step.
class FixedDriver : public engine::Component, public Zavrin::ICarControl {
 public:
  float acceleration = 0, brakeReverse = 0, horizontal = 0;
  float Acceleration() const override { return acceleration; }
  float BrakeReverse() const override { return brakeReverse; }
  float Horizontal() const override { return horizontal; }
  float Pitch() const override { return std::numeric_limits<float>::quiet_NaN(); }  // the car never reads it
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }
};

// What a car fed (acceleration, brake, steering) for 2 s on a fresh ground did, step by step:
// position, engine RPM and steer angle.
struct Trace {
  std::vector<Vector3> positions;
  std::vector<float> rpm, steer;
};

Trace Drive(float acceleration, float brake, float horizontal) {
  test::TestGround ground;
  test::ScriptedCarControl* unused = nullptr;
  CarController* car = ground.AddCar(kSoundCarAt, &unused);
  Trace out;
  if (!car) return out;
  auto* driver = car->Owner().AddComponent<FixedDriver>();
  driver->acceleration = acceleration;
  driver->brakeReverse = brake;
  driver->horizontal = horizontal;
  car->SetCarControl(driver);
  for (int i = 0; i < kSteps; ++i) {
    ground.ctx.Step();
    out.positions.push_back(car->Owner().Position());
    out.rpm.push_back(car->EngineRPM());
    out.steer.push_back(car->CurrentSteerAngle);
  }
  EXPECT_EQ(ground.ctx.log.ErrorCount(), 0);
  return out;
}

// Pedals are clamped to 0..1 and steering to -1..1; a value that is not a number reads as released
// (pedal 0, steering centred) rather than as its last value, so a broken driver cannot keep the
// throttle open. Each broken input must drive exactly like its sound reading.
TEST(CarBadInput, BrokenControlValuesDriveExactlyLikeTheirSoundReadings) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float acceleration, brake, horizontal;        // what the driver sends
    float soundAcceleration, soundBrake, soundH;  // what the car must read
  };
  const std::vector<Case> cases = {
      {"far out of range", 50, -3, -7, 1, 0, -1},
      {"infinities", inf, -inf, inf, 1, 0, 1},
      {"steering not a number", 1, 0, nan, 1, 0, 0},
      {"throttle not a number", nan, 0, 0.5f, 0, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Trace broken = Drive(c.acceleration, c.brake, c.horizontal);
    const Trace sound = Drive(c.soundAcceleration, c.soundBrake, c.soundH);
    ASSERT_EQ(broken.positions.size(), static_cast<size_t>(kSteps));
    ASSERT_EQ(sound.positions.size(), broken.positions.size());
    for (size_t i = 0; i < broken.positions.size(); ++i) {
      ASSERT_TRUE(Finite(broken.positions[i])) << "step " << i;
      ASSERT_EQ(std::memcmp(&broken.positions[i], &sound.positions[i], sizeof(Vector3)), 0) << "step " << i;
      // The engine and the steering too: a wheel's own guard against bad torque must not be what saves us.
      ASSERT_EQ(broken.rpm[i], sound.rpm[i]) << "step " << i;
      ASSERT_EQ(broken.steer[i], sound.steer[i]) << "step " << i;
    }
  }
}

}  // namespace
