// The eight cars from their real templates over a 15 cm kerb on the car test ground, headless with
// real physics: a car hops the kerb, it is not thrown by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CarTestGround.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

const char* const kCars[] = {"Hatchback", "Saloon", "Pickup",    "Van",
                             "HotHatch",  "Coupe",  "MuscleCar", "Supercar"};

// A raised strip across the asphalt lane (its top 15 cm up, 6 m deep): the car goes up its edge
// and down the far one.
constexpr float kKerbHeight = 0.15f, kKerbNear = -120.0f, kKerbDepth = 6.0f;
constexpr float kDegrees = 180.0f / 3.14159265f;

float GroundUnder(const Vector3& p) {
  return p.z >= kKerbNear && p.z <= kKerbNear + kKerbDepth && std::fabs(p.x) < 10 ? kKerbHeight : 0.0f;
}

struct KerbRun {
  float maxRise = -1;  // the body above where it stands on the kerb's top, worst step
  float maxLift = -1;  // the lowest tyre's bottom above the ground under it, worst step
  float maxTilt = 0;   // degrees
  float endZ = 0;
  float endKmh = 0;
};

class KerbGround {
 public:
  KerbGround() {
    if (!ground.loaded) return;
    ground.RemoveStartCar();
    SceneObject* kerb = ground.ctx.Create("Kerb");
    kerb->SetPosition({0, kKerbHeight / 2, kKerbNear + kKerbDepth / 2});
    kerb->AddComponent<engine::BoxCollider>()->size = {20, kKerbHeight, kKerbDepth};
    ground.ctx.Step(2);
  }

  // The car 15 m short of the kerb, square to it (or `angle` degrees off), at `kmh` on a throttle
  // that about holds it.
  KerbRun Run(const char* car, float kmh, float angle) {
    KerbRun run;
    engine::Template* t = ground.store.Load<engine::Template>(std::string("templates/cars/") + car + ".json");
    if (!t) return run;
    const Quaternion heading = Quaternion::AngleAxis(angle, Vector3::Up());
    const Vector3 start = Vector3{0, 0, kKerbNear} - heading * Vector3::Forward() * 15.0f;
    ground.ctx.runtime.BeginConstruction();
    SceneObject* o = engine::Instantiate(*t, start + Vector3{0, 0.05f, 0}, heading);
    auto* driver = o->AddComponent<test::ScriptedCarControl>();
    o->GetComponent<Zavrin::CarController>()->SetCarControl(driver);
    ground.ctx.runtime.EndConstruction();
    ground.ctx.Step(50);
    const float restY = o->Position().y;
    auto* body = o->GetComponent<engine::RigidBody>();
    body->SetVelocity(heading * Vector3::Forward() * (kmh / 3.6f));
    driver->acceleration = 0.4f;
    std::vector<engine::WheelCollider*> wheels;
    o->GetComponentsInChildren(wheels);
    for (int i = 0; i < 150; ++i) {
      ground.ctx.Step();
      float lowest = 1e9f;
      for (auto* w : wheels) {
        Vector3 centre;
        Quaternion turn;
        w->GetWorldPose(centre, turn);
        lowest = std::min(lowest, centre.y - w->radius - GroundUnder(centre));
      }
      run.maxLift = std::max(run.maxLift, lowest);
      run.maxRise = std::max(run.maxRise, o->Position().y - restY - kKerbHeight);
      run.maxTilt = std::max(run.maxTilt, std::acos(std::clamp(o->Up().y, -1.0f, 1.0f)) * kDegrees);
    }
    run.endZ = o->Position().z;
    run.endKmh = body->Velocity().Magnitude() * 3.6f;
    ground.ctx.runtime.DestroyImmediate(o);
    return run;
  }

  test::TestGround ground;
};

TEST(CarKerb, EveryCarHopsAKerbAtSeventyWithoutBeingThrown) {
  KerbGround kerb;
  ASSERT_TRUE(kerb.ground.loaded);
  std::printf("car        deg   rise   lift  tilt   endZ  end km/h\n");
  for (const char* car : kCars) {
    for (float angle : {0.0f, 20.0f}) {
      SCOPED_TRACE(std::string(car) + " " + std::to_string(int(angle)) + " deg");
      const KerbRun r = kerb.Run(car, 70, angle);
      std::printf("%-10s %3.0f %6.3f %6.3f %5.1f %6.1f %6.1f\n", car, angle, r.maxRise, r.maxLift, r.maxTilt,
                  r.endZ, r.endKmh);
      EXPECT_LT(r.maxRise, 0.1f) << "the kerb throws the car";
      EXPECT_LT(r.maxLift, 0.1f) << "the kerb throws the car off all four wheels";
      EXPECT_LT(r.maxTilt, 30.0f);
      EXPECT_GT(r.endZ, kKerbNear + kKerbDepth + 10) << "the car does not get over the kerb";
      EXPECT_GT(r.endKmh, 40.0f) << "the kerb stops the car";
    }
  }
}

}  // namespace
