// The race track's parked lineup, loaded headless from the shipped scene with real physics: each
// parked car in turn, as a player who took it with the next-car key, drives off at full throttle.
// None of them may touch anything but the ground on the way: not the barrier, not another car.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/FileAssetStore.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "support/SceneTestContext.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;

// What a car may touch while driving off: the road, the kerbs, the run-off and the plane beneath.
bool IsGround(const std::string& name) {
  return name == "Road" || name == "Kerbs" || name == "Ground Plane" || name.rfind("Run-off", 0) == 0;
}

TEST(ParkedCars, EachDrivesOffTheRunOffWithoutHittingAnything) {
  test::ShippedContent shipped;
  ASSERT_TRUE(shipped.Load("scenes/RaceTrack.json"));
  test::SceneTestContext& ctx = shipped.ctx;
  // The racers on the grid go their own way round the lap; the line-up is tried on a quiet track.
  for (const char* racer : {"Saloon", "Pickup", "Van", "HotHatch", "Coupe", "MuscleCar", "Supercar"}) {
    engine::SceneObject* o = ctx.Scene().Find(std::string("Racer ") + racer);
    ASSERT_NE(o, nullptr) << racer;
    o->SetActive(false);
  }
  ctx.Simulate(1);  // everything settles on its springs

  const char* cars[] = {"Hatchback", "Saloon", "Pickup", "Van", "HotHatch", "Coupe", "MuscleCar", "Supercar"};
  for (const char* name : cars) {
    SCOPED_TRACE(name);
    engine::SceneObject* object = ctx.Scene().Find(std::string("Parked ") + name);
    ASSERT_NE(object, nullptr);
    auto* car = object->GetComponent<Zavrin::CarController>();
    ASSERT_NE(car, nullptr);
    auto* driver = object->AddComponent<test::ScriptedCarControl>();
    car->SetCarControl(driver);
    std::vector<std::string> hits;
    const engine::EventHandle watch =
        car->CollisionAction.Add([&hits](Zavrin::VehicleController*, const engine::Collision& c) {
          const engine::SceneObject* other = c.gameObject.Get();
          const std::string what = other ? other->Name() : "?";
          if (!IsGround(what)) hits.push_back(what);
        });
    const Vector3 start = object->Position();
    const Vector3 nose = object->Forward();

    // Three seconds of full throttle, then one on the brake.
    driver->acceleration = 1;
    ctx.Simulate(3);
    const float speed = car->CurrentSpeed();
    driver->acceleration = 0;
    driver->brakeReverse = 1;
    ctx.Simulate(1);
    driver->brakeReverse = 0;
    car->CollisionAction.Remove(watch);

    EXPECT_TRUE(hits.empty()) << "hit " << hits.front();
    EXPECT_GT(speed, 5) << "m/s after three seconds: it got going";
    EXPECT_GT(Vector3::Dot(object->Position() - start, nose), 10) << "metres driven the way it faced";
    EXPECT_GT(Vector3::Dot(object->Up(), Vector3::Up()), 0.95f) << "it stays on its wheels";
  }
}

}  // namespace
