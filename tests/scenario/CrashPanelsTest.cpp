// Cars of the shipped content driven head-on into the race track's barrier: a town-speed hit shakes
// the bonnet or the front bumper loose, a motorway-speed one tears it off, and the repair puts every
// panel back on its hinge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"
#include "engine/assets/Template.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

struct PanelState {
  std::string name;
  bool loose, detached;
};

class CrashPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shipped.Load("scenes/RaceTrack.json"));
    ctx.Simulate(0.2);
    // The barrier beside the main straight, left of the road.
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 0.5f, 0}, {-1, 0, 0}, hit, 200));
    barrierX = hit.point.x;
  }

  // The car 15 m from the barrier facing it, settled on its wheels.
  Zavrin::CarController* Spawn(const std::string& carName) {
    auto* t = shipped.store.Load<engine::Template>("templates/cars/" + carName + ".json");
    if (!t) return nullptr;
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o =
        engine::Instantiate(*t, {barrierX + 15, 0.05f, 0}, Quaternion::AngleAxis(-90, Vector3::Up()));
    ctx.runtime.EndConstruction();
    ctx.Simulate(0.5);
    return o->GetComponent<Zavrin::CarController>();
  }

  // Holds the car at `kmh` straight at the barrier until it touches it, then lets it go.
  void DriveIntoBarrier(Zavrin::CarController& car, float kmh) {
    bool touched = false;
    const engine::EventHandle watch =
        car.CollisionAction.Add([&](Zavrin::VehicleController*, const engine::Collision& c) {
          // The solid boxes behind the drawn barrier ("Barrier Left 3", ...).
          if (c.gameObject && c.gameObject->Name().rfind("Barrier ", 0) == 0) touched = true;
        });
    for (int i = 0; i < 200 && !touched; ++i) {
      car.RB()->SetVelocity(car.Owner().Forward() * (kmh / 3.6f));
      ctx.Step();
    }
    car.CollisionAction.Remove(watch);
    ASSERT_TRUE(touched);
    ctx.Simulate(2);
  }

  static std::vector<PanelState> Panels(Zavrin::CarController& car) {
    std::vector<PanelState> out;
    auto* damage = car.GetComponent<Zavrin::VehicleDamageController>();
    for (const auto& ref : damage->DetachableObjects)
      if (auto* p = ref.Get()) out.push_back({p->Owner().Name(), p->IsLoose(), p->IsDetached()});
    return out;
  }

  test::ShippedContent shipped;
  test::SceneTestContext& ctx = shipped.ctx;
  float barrierX = 0;
};

TEST_F(CrashPanels, ABarrierHitShakesTheFrontLooseAndAHarderOneTearsItOff) {
  struct Case {
    float kmh;
    bool tornOff;
  };
  const char* cars[] = {"Hatchback", "Saloon", "Pickup", "Van", "HotHatch", "Coupe", "MuscleCar", "Supercar"};
  for (const char* name : cars) {
    for (const Case& c : {Case{50, false}, Case{120, true}}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(static_cast<int>(c.kmh)) + " km/h");
      Zavrin::CarController* car = Spawn(name);
      ASSERT_NE(car, nullptr);
      auto* damage = car->GetComponent<Zavrin::VehicleDamageController>();
      ASSERT_NE(damage, nullptr);
      ASSERT_FALSE(damage->DetachableObjects.empty());
      DriveIntoBarrier(*car, c.kmh);

      int looseFront = 0, offFront = 0;
      std::string report;
      for (const PanelState& p : Panels(*car)) {
        report += p.name + (p.detached ? " off; " : p.loose ? " loose; " : " on; ");
        const bool front = p.name == "Bonnet" || p.name == "Bumper Front";
        if (front && p.loose) ++looseFront;
        if (front && p.detached) ++offFront;
        // Nothing at the back comes loose from a hit at the front.
        const bool rear = p.name == "Bumper Rear" || p.name == "Boot" || p.name == "Tailgate";
        EXPECT_FALSE(rear && p.loose) << p.name;
      }
      RecordProperty(std::string(name) + "At" + std::to_string(static_cast<int>(c.kmh)), report);
      EXPECT_GE(looseFront, 1) << report;
      EXPECT_EQ(offFront >= 1, c.tornOff) << report;

      // The repair puts every panel back where it was fitted, on the car.
      // Checked once the smooth repair ends (the body is dynamic again): left next to the barrier,
      // the car may well be dented afresh afterwards.
      car->RestoreVehicle();
      ctx.Step();
      ASSERT_TRUE(car->RB()->isKinematic);
      for (int i = 0; i < 200 && car->RB()->isKinematic; ++i) ctx.Step();
      ASSERT_FALSE(car->RB()->isKinematic);
      for (const auto& ref : damage->DetachableObjects) {
        Zavrin::DetachableObject* p = ref.Get();
        ASSERT_NE(p, nullptr);
        SCOPED_TRACE(p->Owner().Name());
        EXPECT_FALSE(p->IsLoose());
        EXPECT_FALSE(p->IsDetached());
        EXPECT_EQ(p->Owner().Parent(), &car->Owner());
        EXPECT_EQ(p->Owner().LocalPosition(), p->InitialPos());
        EXPECT_EQ(p->Owner().LocalRotation(), p->InitialRot);
        EXPECT_EQ(p->Owner().GetComponent<engine::RigidBody>(), nullptr);
      }
      ctx.runtime.DestroyImmediate(&car->Owner());
    }
  }
}

}  // namespace
