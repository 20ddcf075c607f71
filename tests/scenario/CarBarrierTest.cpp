// The eight cars from their real templates into the race track's real barrier, headless with real
// physics: a car that meets the wall glances off it and drives on, without climbing or tipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/EngineTypes.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

const char* const kCars[] = {"Hatchback", "Saloon", "Pickup",    "Van",
                             "HotHatch",  "Coupe",  "MuscleCar", "Supercar"};

// The race track's barrier (tools/trackgen/RaceTrack.cpp): its foot on the run-off, 1 m tall, its
// inner face 16.2 m beyond the 6 m half-width of the road; the first grid slot is 3 m left of the
// middle of the road.
constexpr float kBarrierTop = -0.02f + 1.0f;
constexpr float kBarrierFace = 6.0f + 16.0f + 0.5f - 0.3f + 3.0f;

constexpr float kDegrees = 180.0f / 3.14159265f;

// Notes the first touch of the barrier.
class BarrierWatch : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    if (c.gameObject && c.gameObject->Name().rfind("Barrier", 0) == 0) touched = true;
  }
  bool touched = false;
};

float Tilt(const SceneObject& o) { return std::acos(std::clamp(o.Up().y, -1.0f, 1.0f)) * kDegrees; }

struct CarRun {
  float maxTilt = 0;        // degrees between the car's up and the world's, worst step
  float maxWheelY = -1e9f;  // highest bottom of a tyre, m: above the barrier's top it is climbing it
  float touchKmh = -1;      // speed at the first touch of the barrier
  float afterKmh = -1;      // lowest speed in the second after it
  float awayMetres = 0;     // farthest the car got from where it touched the barrier, across it
  float endKmh = 0;         // top speed once it drives off
  int endGrounded = 0;      // most wheels on the ground at once in a fifth of a second well clear of it
};

class RaceTrackBarrier {
 public:
  RaceTrackBarrier() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    loaded = engine::SceneBuilder::LoadFile(ctx.Scene(), store, "scenes/RaceTrack.json");
    if (!loaded) return;
    ctx.Step(2);
    std::vector<SceneObject*> spawns;
    ctx.Scene().FindObjectsWithTag("Respawn", spawns);
    if (spawns.empty()) {
      loaded = false;
      return;
    }
    slot = spawns[0];
    std::vector<Zavrin::CarController*> parked;
    ctx.Scene().FindObjectsOfType(parked);
    for (auto* c : parked) ctx.runtime.DestroyImmediate(&c->Owner());
  }

  // The car 8 m from the right-hand barrier along its heading, turned `angle` towards it, at `kmh`
  // on a light throttle; after the hit the driver steers away on full throttle.
  CarRun Run(const char* car, float kmh, float angle) {
    CarRun run;
    engine::Template* t = store.Load<engine::Template>(std::string("templates/cars/") + car + ".json");
    if (!t) return run;
    const Quaternion heading = slot->Rotation() * Quaternion::AngleAxis(angle, Vector3::Up());
    const Vector3 start =
        slot->Position() + slot->Right() * (kBarrierFace - 8.0f * std::sin(angle / kDegrees));
    ctx.runtime.BeginConstruction();
    SceneObject* o = engine::Instantiate(*t, start + Vector3{0, 0.1f, 0}, heading);
    auto* controller = o->GetComponent<Zavrin::CarController>();
    auto* driver = o->AddComponent<test::ScriptedCarControl>();
    controller->SetCarControl(driver);
    auto* watch = o->AddComponent<BarrierWatch>();
    ctx.runtime.EndConstruction();
    ctx.Step(25);
    auto* body = o->GetComponent<engine::RigidBody>();
    body->SetVelocity(heading * Vector3::Forward() * (kmh / 3.6f));
    driver->acceleration = 0.3f;
    std::vector<Zavrin::Wheel*> wheels;
    o->GetComponentsInChildren(wheels);
    std::vector<engine::WheelCollider*> colliders;
    o->GetComponentsInChildren(colliders);
    int touchStep = -1, clearStep = -1;
    float touchLateral = 0;
    for (int i = 0; i < 450; ++i) {
      const float speed = body->Velocity().Magnitude() * 3.6f;
      ctx.Step();
      if (touchStep < 0 && watch->touched) {
        touchStep = i;
        run.touchKmh = speed;
        touchLateral = Lateral(*o);
        run.afterKmh = speed;
      }
      if (touchStep >= 0 && i - touchStep <= 50)
        run.afterKmh = std::min(run.afterKmh, body->Velocity().Magnitude() * 3.6f);
      // Three seconds in, drive off as a player would: back off with the wheels turned towards the
      // wall, so that the nose swings away from it, then turn away and go.
      if (i == 150) {
        driver->acceleration = 0;
        driver->brakeReverse = 1;
        driver->horizontal = 1;
      }
      if (i == 250) {
        driver->brakeReverse = 0;
        driver->acceleration = 1;
        driver->horizontal = -1;
      }
      if (i == 325) driver->horizontal = 0;
      run.maxTilt = std::max(run.maxTilt, Tilt(*o));
      for (auto* w : colliders) {
        Vector3 centre;
        Quaternion turn;
        w->GetWorldPose(centre, turn);
        run.maxWheelY = std::max(run.maxWheelY, centre.y - w->radius);
      }
      if (i >= 250) run.endKmh = std::max(run.endKmh, body->Velocity().Magnitude() * 3.6f);
      // On its wheels once 12 m clear of the wall (or at the end): driven on further, a car reaches
      // the kerbs and the barrier on the far side of the track.
      if (clearStep < 0 && (touchStep >= 0 && touchLateral - Lateral(*o) > 12.0f)) clearStep = i;
      if ((clearStep >= 0 && i >= clearStep && i < clearStep + 10) || (clearStep < 0 && i >= 440)) {
        int grounded = 0;
        for (auto* w : wheels) grounded += w->IsGrounded() ? 1 : 0;
        run.endGrounded = std::max(run.endGrounded, grounded);
      }
      if (touchStep >= 0) run.awayMetres = std::max(run.awayMetres, touchLateral - Lateral(*o));
    }
    ctx.runtime.DestroyImmediate(o);
    return run;
  }

  // How far right of the grid slot, towards the barrier.
  float Lateral(const SceneObject& o) const {
    return Vector3::Dot(o.Position() - slot->Position(), slot->Right());
  }

  test::SceneTestContext ctx;  // first: its log captures everything to the end
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  bool loaded = false;
  SceneObject* slot = nullptr;
};

TEST(BarrierScenario, EveryCarGlancesOffTheBarrierAndDrivesAway) {
  RaceTrackBarrier track;
  ASSERT_TRUE(track.loaded);
  std::printf("car        km/h  deg  tilt  wheelY  touch  after  away  off km/h\n");
  for (const char* car : kCars) {
    for (float kmh : {50.0f, 100.0f}) {
      for (float angle : {15.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(std::string(car) + " " + std::to_string(int(kmh)) + " km/h " +
                     std::to_string(int(angle)) + " deg");
        const CarRun r = track.Run(car, kmh, angle);
        std::printf("%-10s %4.0f %4.0f %5.1f %7.2f %6.1f %6.1f %5.1f %6.1f\n", car, kmh, angle, r.maxTilt,
                    r.maxWheelY, r.touchKmh, r.afterKmh, r.awayMetres, r.endKmh);
        EXPECT_LT(r.maxTilt, 30.0f) << "the car tips";
        EXPECT_LT(r.maxWheelY, kBarrierTop) << "a wheel climbs the barrier";
        EXPECT_GT(r.touchKmh, 0.0f) << "the car never reaches the barrier";
        EXPECT_LT(r.afterKmh, r.touchKmh) << "the hit costs no speed";
        EXPECT_GT(r.awayMetres, 1.0f) << "the car is stuck on the wall";
        EXPECT_GT(r.endKmh, 20.0f) << "the car does not drive on";
        EXPECT_EQ(r.endGrounded, 4) << "the car does not end on its wheels";
      }
    }
  }
}

}  // namespace
