// Body panels: shaken loose by crash force, swinging on a hinge of the car body, torn off by speed,
// by being dragged away or by the hinge giving way, and put back by a restore.
#include <gtest/gtest.h>

#include <vector>

#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/ICollisionDamageReceiver.h"
#include "engine/assets/LayerTable.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "support/EventWatcher.h"
#include "support/VehicleFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::DetachableObject;
using Zavrin::PartJoint;

// Stands in for the car's damage controller: counts what loose panels hand it.
class DamageReceiver : public engine::Component, public Zavrin::ICollisionDamageReceiver {
 public:
  void OnCollision(const engine::Collision& /*collision*/, bool fromStayCollistion) override {
    ++calls;
    if (fromStayCollistion) ++stayCalls;
  }
  int calls = 0;
  int stayCalls = 0;
};

// A bonnet hinged at its rear edge, swinging up to 60 degrees open.
PartJoint BonnetHinge() {
  PartJoint j;
  j.hingeAnchor = {0, 0, -0.5f};
  j.hingeAxis = Vector3::Right();
  j.useLimits = true;
  j.minLimit = -60;
  j.maxLimit = 0;
  return j;
}

class DetachableObjectTest : public ::testing::Test {
 protected:
  DetachableObjectTest() { test::AddGameSettings(ctx); }

  // The reference car floating still (no gravity) with a bonnet over its front and a lamp on it.
  // `setup` changes the bonnet before it starts.
  DetachableObject* MakeCar(const std::function<void(DetachableObject&)>& setup = {}) {
    car =
        test::CreateWheeledVehicle(ctx, {0, 5, 0}, Quaternion::Identity(), [&](Zavrin::VehicleController& v) {
          engine::SceneObject& root = v.Owner();
          receiver = root.AddComponent<DamageReceiver>();
          bonnet = ctx.Create("bonnet", &root);
          bonnet->SetLocalPosition({0, 0.75f, 1.6f});
          bonnetCollider = bonnet->AddComponent<engine::BoxCollider>();
          bonnetCollider->size = {1.6f, 0.05f, 1.0f};
          engine::SceneObject* hidden = ctx.Create("hidden edge", bonnet);
          hiddenCollider = hidden->AddComponent<engine::BoxCollider>();
          hiddenCollider->size = {1.6f, 0.05f, 0.1f};
          hiddenCollider->SetEnabled(false);
          lamp = ctx.Add<Zavrin::DamageableObject>("lamp", bonnet);
          panel = bonnet->AddComponent<DetachableObject>();
          panel->Mass = 12;
          panel->LooseForce = 10;
          panel->BreakForce = engine::Mathf::Infinity;
          panel->Joints = {BonnetHinge()};
          if (setup) setup(*panel);
        });
    car.body->useGravity = false;
    initialCarMass = car.body->mass;
    ctx.Step();
    return panel;
  }

  void DriveAt(const Vector3& velocity, float seconds) {
    const int steps = static_cast<int>(seconds / engine::Time::FixedDeltaTime() + 0.5f);
    for (int i = 0; i < steps; ++i) {
      car.body->SetVelocity(velocity);
      car.body->SetAngularVelocity(Vector3::Zero());
      ctx.Step();
    }
  }

  test::SceneTestContext ctx;
  test::WheeledVehicle car;
  DamageReceiver* receiver = nullptr;
  engine::SceneObject* bonnet = nullptr;
  engine::BoxCollider* bonnetCollider = nullptr;
  engine::BoxCollider* hiddenCollider = nullptr;
  Zavrin::DamageableObject* lamp = nullptr;
  DetachableObject* panel = nullptr;
  float initialCarMass = 0;
};

TEST_F(DetachableObjectTest, StartsFixedWithWhatItFoundAroundIt) {
  MakeCar();
  EXPECT_FALSE(panel->IsLoose());
  EXPECT_FALSE(panel->IsDetached());
  EXPECT_EQ(panel->LooseHealth, 10);
  EXPECT_EQ(panel->ParentBody.Get(), car.body);
  EXPECT_EQ(panel->VehicleDamageController.Get(), receiver);
  EXPECT_EQ(panel->Vehicle.Get(), car.vehicle);
  EXPECT_EQ(panel->InitialParent.Get(), car.root);
  EXPECT_EQ(panel->InitialPos(), (Vector3{0, 0.75f, 1.6f}));
  ASSERT_EQ(panel->DestroyableChilds.size(), 1u);
  EXPECT_EQ(panel->DestroyableChilds[0].Get(), lamp);
  // Both colliders, the switched-off one too, with the state they started in.
  ASSERT_EQ(panel->CollidersWithState.size(), 2u);
  for (const auto& [collider, enabled] : panel->CollidersWithState)
    EXPECT_EQ(enabled, collider.Get() == bonnetCollider) << collider->Owner().Name();
  EXPECT_EQ(bonnet->GetComponent<engine::RigidBody>(), nullptr);
}

TEST_F(DetachableObjectTest, ComesLooseByForce) {
  struct Case {
    const char* name;
    bool useLoseHealth;
    std::vector<float> forces;
    int looseAfter;  // index of the force that shakes it loose; -1 for none
  };
  const Case cases[] = {
      {"hits add up: the third of 4, 4, 3 makes 11 of 10", true, {4, 4, 3}, 2},
      {"hits add up: 4 and 4 stay short of 10", true, {4, 4}, -1},
      {"no adding up: 4, 4, 3 are each too weak", false, {4, 4, 3}, -1},
      {"no adding up: one 10 is enough", false, {9.9f, 10}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (car.root) ctx.runtime.DestroyImmediate(car.root);
    MakeCar([&](DetachableObject& p) { p.UseLoseHealth = c.useLoseHealth; });
    test::EventWatcher<> loose(panel->OnLoseAction);
    for (size_t i = 0; i < c.forces.size(); ++i) {
      panel->SetDamageForce(c.forces[i]);
      EXPECT_EQ(panel->IsLoose(), c.looseAfter >= 0 && static_cast<int>(i) >= c.looseAfter)
          << "after force " << i;
    }
    EXPECT_EQ(loose.Count(), c.looseAfter >= 0 ? 1u : 0u);
    if (c.looseAfter < 0) {
      EXPECT_EQ(bonnet->GetComponent<engine::RigidBody>(), nullptr);
      EXPECT_EQ(car.body->mass, initialCarMass);
      continue;
    }
    // Its own body, hinged on the car's, and the car carries its weight no more.
    engine::RigidBody* rb = panel->RB.Get();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass, 12);
    EXPECT_EQ(car.body->mass, initialCarMass - 12);
    ASSERT_NE(panel->Hinge(), nullptr);
    EXPECT_EQ(panel->Hinge()->connectedBody.Get(), car.body);
    EXPECT_EQ(bonnet->Parent(), car.root);
    panel->SetDamageForce(100);  // a loose panel takes no more force
    EXPECT_EQ(loose.Count(), 1u);
  }
}

TEST_F(DetachableObjectTest, ALooseForceOfZeroIsLooseFromTheStartAndAfterEveryRestore) {
  MakeCar([](DetachableObject& p) { p.LooseForce = 0; });
  EXPECT_TRUE(panel->IsLoose());
  ASSERT_NE(panel->Hinge(), nullptr);
  panel->SetDamageForce(1000);
  EXPECT_EQ(panel->LooseHealth, 0);
  EXPECT_FALSE(panel->IsDetached());
  ctx.Step(5);
  panel->RestoreObject();
  EXPECT_TRUE(panel->IsLoose());
  EXPECT_NE(panel->Hinge(), nullptr);
  ctx.Step(5);
  EXPECT_TRUE(panel->IsLoose());
  EXPECT_FALSE(panel->IsDetached());
  EXPECT_EQ(bonnet->Parent(), car.root);
}

TEST_F(DetachableObjectTest, APanelWithNoHingeToHangOnFallsOffOnTheNextFrame) {
  MakeCar([](DetachableObject& p) { p.Joints.clear(); });
  test::EventWatcher<> detached(panel->OnDetachAction);
  panel->SetDamageForce(10);
  EXPECT_TRUE(panel->IsLoose());
  EXPECT_EQ(panel->Hinge(), nullptr);
  EXPECT_FALSE(panel->IsDetached());
  EXPECT_EQ(bonnet->Parent(), car.root);
  ctx.Step();
  EXPECT_TRUE(panel->IsDetached());
  EXPECT_EQ(detached.Count(), 1u);
  EXPECT_EQ(bonnet->Parent(), nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(DetachableObjectTest, PartsMountedOnALoosePanelDieWithIt) {
  MakeCar();
  panel->SetDamageForce(10);
  EXPECT_FALSE(lamp->IsDead());  // on the next frame, not inside the hit
  test::EventWatcher<> deaths(lamp->OnDeathAction);
  ctx.Step(3);
  EXPECT_TRUE(lamp->IsDead());
  EXPECT_TRUE(panel->ChildsIsDestroyed);
  EXPECT_EQ(deaths.Count(), 1u);
}

TEST_F(DetachableObjectTest, ALoosePanelSwingsOnItsHingeWithinItsLimits) {
  struct Case {
    const char* name;
    float minLimit, maxLimit;
    float expected;  // degrees the bonnet's front drops (a turn about +x)
  };
  const Case cases[] = {
      {"stops at 30 degrees", 0, 30, 30},
      {"stops at 10 degrees", -20, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (car.root) ctx.runtime.DestroyImmediate(car.root);
    MakeCar([&](DetachableObject& p) {
      p.Joints[0].minLimit = c.minLimit;
      p.Joints[0].maxLimit = c.maxLimit;
    });
    car.body->isKinematic = true;  // the car stands still in the air; gravity swings the bonnet down
    panel->SetDamageForce(10);
    ctx.Simulate(3);
    ASSERT_FALSE(panel->IsDetached());
    EXPECT_NEAR(panel->Hinge()->Angle(), c.expected, 2.0f);
    const Quaternion swung = car.root->Rotation() * Quaternion::AngleAxis(c.expected, Vector3::Right());
    EXPECT_LT(Quaternion::Angle(bonnet->Rotation(), swung), 2.5f);
    // Still on its hinge line at the bonnet's rear edge.
    const Vector3 edge = bonnet->TransformPoint({0, 0, -0.5f});
    EXPECT_LT((edge - car.root->TransformPoint(panel->InitialPos() + Vector3{0, 0, -0.5f})).Magnitude(),
              0.01f);
  }
}

TEST_F(DetachableObjectTest, DrivingFastTearsALoosePanelOffOnlyInItsDirection) {
  struct Case {
    const char* name;
    float velocity;  // along the car's forward axis, m/s
    bool tornOff;
    float springTarget;  // degrees
    float spring;        // strength while driving
  };
  // Torn off after 0.5 s above 20 m/s forwards; the spring goes from 10 at rest to 110 at 20 m/s.
  const Case cases[] = {
      {"forwards above the speed", 25, true, -50, 110},
      {"backwards above the speed", -25, false, -5, 110},
      {"forwards below the speed", 15, false, -50, 85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (car.root) ctx.runtime.DestroyImmediate(car.root);
    MakeCar([](DetachableObject& p) {
      PartJoint& j = p.Joints[0];
      j.useSpring = true;
      j.springForce = 10;
      j.springDamper = 1;
      j.springTargetPosition = -5;
      j.UseDetachSpeed = true;
      j.springTargetPositionMaxSpeed = -50;
      j.springForceMaxSpeed = 110;
      j.maxDetachSpeed = 20;
      j.carDirection = 1;
      j.DetachTime = 0.5f;
    });
    panel->SetDamageForce(10);
    test::EventWatcher<> detached(panel->OnDetachAction);
    DriveAt({0, 0, c.velocity}, 0.44f);
    EXPECT_FALSE(panel->IsDetached()) << "not before 0.5 s";
    ASSERT_NE(panel->Hinge(), nullptr);
    EXPECT_TRUE(panel->Hinge()->useSpring);
    EXPECT_NEAR(panel->Hinge()->spring.spring, c.spring, 0.5f);
    EXPECT_EQ(panel->Hinge()->spring.targetPosition, c.springTarget);
    if (c.tornOff)
      EXPECT_GT(panel->DetachTimer, 0.3f);
    else
      EXPECT_EQ(panel->DetachTimer, 0);
    DriveAt({0, 0, c.velocity}, 0.2f);
    EXPECT_EQ(panel->IsDetached(), c.tornOff);
    EXPECT_EQ(detached.Count(), c.tornOff ? 1u : 0u);
    if (c.tornOff) {
      EXPECT_EQ(bonnet->Parent(), nullptr);
      EXPECT_FALSE(panel->Enabled());
      EXPECT_EQ(bonnet->GetComponent<engine::HingeJoint>() == nullptr ||
                    bonnet->GetComponent<engine::HingeJoint>()->IsDestroying(),
                true);
    }
  }
}

TEST_F(DetachableObjectTest, AHingeDraggedAwayLetsThePanelGo) {
  struct Case {
    const char* name;
    Vector3 offset;  // how far the panel is moved from where its hinge was made
    bool detached;
  };
  const Case cases[] = {
      {"0.45 m across: still on", {0, 0.45f, 0}, false},
      {"0.55 m across: off", {0, 0.55f, 0}, true},
      {"0.3 m along each axis (0.52 m): off", {0.3f, 0.3f, 0.3f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (car.root) ctx.runtime.DestroyImmediate(car.root);
    MakeCar();
    panel->SetDamageForce(10);
    ctx.Step();
    // Both bodies held by hand, so only the drag itself moves the hinge.
    car.body->isKinematic = true;
    panel->RB->isKinematic = true;
    ctx.Step();
    ASSERT_FALSE(panel->IsDetached());
    bonnet->SetLocalPosition(panel->InitialPos() + c.offset);
    ctx.Step();
    EXPECT_EQ(panel->IsDetached(), c.detached);
  }
}

TEST_F(DetachableObjectTest, AnOverloadedHingeBreaksAndThePanelFallsFree) {
  MakeCar([](DetachableObject& p) { p.BreakForce = 20; });  // a 12 kg bonnet weighs 118 N
  panel->SetDamageForce(10);
  test::EventWatcher<> detached(panel->OnDetachAction);
  ctx.Step(5);
  EXPECT_TRUE(panel->IsDetached());
  EXPECT_EQ(detached.Count(), 1u);
  EXPECT_EQ(bonnet->Parent(), nullptr);
  const float y = bonnet->Position().y;
  ctx.Step(10);
  EXPECT_LT(bonnet->Position().y, y - 0.1f);  // falling
  EXPECT_EQ(bonnet->GetComponent<engine::HingeJoint>(), nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(DetachableObjectTest, OnlyALoosePanelHandsOnItsCollisions) {
  MakeCar();
  test::EventWatcher<Zavrin::VehicleController*, const engine::Collision&> hits(car.vehicle->CollisionAction);
  engine::Collision collision;
  collision.relativeVelocity = {0, 0, -10};
  panel->OnCollisionEnter(collision);  // fixed: the car's body reports it itself
  EXPECT_EQ(receiver->calls, 0);
  panel->SetDamageForce(10);
  panel->OnCollisionEnter(collision);
  EXPECT_EQ(receiver->calls, 1);
  EXPECT_EQ(receiver->stayCalls, 0);
  EXPECT_EQ(hits.Count(), 1u);  // the car's own collision report: sounds and sparks
  panel->BreakOff();
  panel->OnCollisionEnter(collision);
  EXPECT_EQ(receiver->calls, 1);
  EXPECT_EQ(hits.Count(), 1u);
}

TEST_F(DetachableObjectTest, ADetachedPanelRunsNoMoreRules) {
  MakeCar([](DetachableObject& p) {
    p.Joints[0].UseDetachSpeed = true;
    p.Joints[0].maxDetachSpeed = 20;
    p.Joints[0].DetachTime = 100;
  });
  panel->SetDamageForce(10);
  DriveAt({0, 0, 25}, 0.2f);
  panel->BreakOff();
  const float timer = panel->DetachTimer;
  EXPECT_GT(timer, 0);
  DriveAt({0, 0, 25}, 0.2f);
  EXPECT_EQ(panel->DetachTimer, timer);
}

TEST_F(DetachableObjectTest, RestoringPutsADetachedPanelBackOnItsHinge) {
  MakeCar([](DetachableObject& p) {
    p.DisableCollidersBeetwenLoseAndDetach = true;
    p.Owner().SetLocalRotation(Quaternion::Euler(3, 0, 0));  // fitted slightly tilted
  });
  const Quaternion fitted = bonnet->LocalRotation();
  const int fittedLayer = bonnet->Layer();
  panel->SetDamageForce(10);
  EXPECT_FALSE(bonnetCollider->Enabled());  // off while it hangs
  DriveAt({0, 0, 0}, 0.1f);
  panel->BreakOff();
  EXPECT_TRUE(hiddenCollider->Enabled());  // all on once off the car
  // Off the car it is debris, which cars pass through (settings/physics.json).
  const int debris = engine::LayerTable::Global().NameToLayer("Debris");
  ASSERT_GE(debris, 0);
  EXPECT_EQ(bonnet->Layer(), debris);
  EXPECT_EQ(hiddenCollider->Owner().Layer(), debris);
  ctx.Step(20);
  ASSERT_GT((bonnet->Position() - car.root->TransformPoint(panel->InitialPos())).Magnitude(), 0.1f);

  panel->RestoreObject();
  EXPECT_FALSE(panel->IsLoose());
  EXPECT_FALSE(panel->IsDetached());
  EXPECT_TRUE(panel->Enabled());
  EXPECT_FALSE(panel->ChildsIsDestroyed);
  EXPECT_EQ(panel->DetachTimer, 0);
  EXPECT_EQ(panel->LooseHealth, 10);
  EXPECT_EQ(bonnet->Parent(), car.root);
  EXPECT_EQ(bonnet->Layer(), fittedLayer);
  EXPECT_EQ(bonnet->LocalPosition(), panel->InitialPos());
  EXPECT_EQ(bonnet->LocalRotation(), fitted);
  EXPECT_EQ(bonnet->GetComponent<engine::RigidBody>(), nullptr);
  EXPECT_EQ(bonnet->GetComponent<engine::HingeJoint>(), nullptr);
  EXPECT_TRUE(bonnetCollider->Enabled());
  EXPECT_FALSE(hiddenCollider->Enabled());
  ctx.Step(10);
  EXPECT_LT((bonnet->Position() - car.root->TransformPoint(panel->InitialPos())).Magnitude(), 1e-4f);

  // And it comes loose again the same way, on a new hinge.
  panel->SetDamageForce(10);
  EXPECT_TRUE(panel->IsLoose());
  ASSERT_NE(panel->Hinge(), nullptr);
  ctx.Step(10);
  EXPECT_FALSE(panel->IsDetached());
  EXPECT_TRUE(panel->Hinge()->IsBuilt());
}

// A panel that came off is cleared away after a while, never while it hangs or before its time, and
// the repair brings it back: debris left lying on a racing line trips every car that comes by.
TEST_F(DetachableObjectTest, APanelLyingOffTheCarIsClearedAwayAndRepairBringsItBack) {
  MakeCar();
  const double life = DetachableObject::kDebrisLifetime;
  EXPECT_FALSE(panel->ClearAwayDebris(engine::Time::GameTime() + 2 * life)) << "fitted";
  panel->SetDamageForce(10);
  EXPECT_FALSE(panel->ClearAwayDebris(engine::Time::GameTime() + 2 * life)) << "loose";
  panel->BreakOff();
  const double off = panel->DetachedTime();
  EXPECT_EQ(off, engine::Time::GameTime());
  EXPECT_FALSE(panel->ClearAwayDebris(off + life * 0.99));
  EXPECT_TRUE(bonnet->ActiveSelf());
  EXPECT_TRUE(panel->ClearAwayDebris(off + life));
  EXPECT_FALSE(bonnet->ActiveSelf());
  EXPECT_FALSE(panel->ClearAwayDebris(off + 2 * life)) << "already gone";

  panel->RestoreObject();
  EXPECT_TRUE(bonnet->ActiveSelf());
  EXPECT_EQ(bonnet->Parent(), car.root);
  EXPECT_FALSE(panel->IsDetached());
  EXPECT_TRUE(bonnetCollider->Enabled());
}

TEST_F(DetachableObjectTest, APanelWhoseHingeLostItsBodySaysSoAndFallsOff) {
  struct Case {
    const char* name;
    bool looseFirst;  // the body goes while the panel hangs on it, or before it came loose
  };
  const Case cases[] = {{"while hanging", true}, {"before coming loose", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (car.root) ctx.runtime.DestroyImmediate(car.root);
    ctx.log.Clear();
    MakeCar();
    if (c.looseFirst) {
      panel->SetDamageForce(10);
      ctx.Step();
    }
    ctx.runtime.DestroyImmediate(car.body);
    ctx.Step();
    if (!c.looseFirst) panel->SetDamageForce(10);
    ctx.Step(3);
    EXPECT_TRUE(panel->IsLoose());
    EXPECT_TRUE(panel->IsDetached());
    EXPECT_EQ(bonnet->Parent(), nullptr);
    EXPECT_EQ(ctx.log.ErrorCount(), 1);
    EXPECT_TRUE(ctx.log.Contains("[bonnet]"));
    const float y = bonnet->Position().y;
    ctx.Step(10);
    EXPECT_LT(bonnet->Position().y, y);  // the scene runs on: it falls
  }
}

}  // namespace
