// Hinges with limits and springs, breaking joints, joints losing their body, and a configurable
// joint whose linear limit is reeled in.
#include "PhysicsTestContext.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"

namespace physics_test {
namespace {

using engine::ConfigurableJointMotion;
using engine::Quaternion;
using engine::Vector3;

using PhysicsJoints = PhysicsTestContext;

TEST_F(PhysicsJoints, HingeSpringSwingsToItsTargetWithinItsLimits) {
  struct Case {
    const char* name;
    bool useLimits;
    float min, max, target;
    float expected;  // degrees
  };
  const Case cases[] = {
      {"free, target 45", false, 0, 0, 45, 45},
      {"target past the upper limit", true, -10, 30, 45, 30},
      {"target past the lower limit", true, -10, 30, -60, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A door turning about the vertical axis through its left edge.
    engine::SceneObject* door = CreateBox({0.5f, 1, 0}, {1, 2, 0.1f}, 5.0f, "Door");
    auto* hinge = door->AddComponent<engine::HingeJoint>();
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = Vector3::Up();
    hinge->useLimits = c.useLimits;
    hinge->limits = {c.min, c.max, 0};
    hinge->useSpring = true;
    hinge->spring = {20, 6, c.target};
    Simulate(4.0f);
    EXPECT_NEAR(hinge->Angle(), c.expected, 2.0f);
    // The door really turned that way: its rotation is the angle about +y.
    EXPECT_LT(Quaternion::Angle(door->Rotation(), Quaternion::AngleAxis(c.expected, Vector3::Up())), 2.5f);
    // It stayed on its hinge line, which gravity pulls across.
    const Vector3 edge = door->TransformPoint({-0.5f, 0, 0});
    EXPECT_NEAR(edge.x, 0.0f, 0.01f);
    EXPECT_NEAR(edge.y, 1.0f, 0.01f);
    runtime.DestroyImmediate(door);
  }
}

class BreakListener : public engine::Component {
 public:
  void OnJointBreak(float force) override {
    ++breaks;
    lastForce = force;
  }
  int breaks = 0;
  float lastForce = 0;
};

TEST_F(PhysicsJoints, JointBreaksUnderLoadAndTellsItsObject) {
  struct Case {
    float breakForce;
    bool breaks;
  };
  // A 10 kg block hangs from a hinge: about 98 N.
  const Case cases[] = {{50.0f, true}, {400.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breakForce);
    engine::SceneObject* block = CreateBox({0, 5, 0}, Vector3::One(), 10.0f, "Block");
    auto* hinge = block->AddComponent<engine::HingeJoint>();
    hinge->anchor = {0, 0.5f, 0};
    hinge->breakForce = c.breakForce;
    auto* listener = block->AddComponent<BreakListener>();
    Simulate(1.0f);
    EXPECT_EQ(listener->breaks, c.breaks ? 1 : 0);
    EXPECT_EQ(block->GetComponent<engine::HingeJoint>() == nullptr, c.breaks);
    if (c.breaks) {
      EXPECT_GT(listener->lastForce, c.breakForce);
      EXPECT_LT(block->Position().y, 2.0f);  // fell once free
    } else {
      EXPECT_NEAR(block->Position().y, 5.0f, 0.02f);
      EXPECT_NEAR(hinge->CurrentForce().y, 98.1f, 5.0f);
    }
    runtime.DestroyImmediate(block);
  }
}

TEST_F(PhysicsJoints, JointToADestroyedBodyGoesAway) {
  engine::SceneObject* anchor = CreateBox({0, 5, 0}, Vector3::One(), 1.0f, "Anchor");
  Body(anchor)->isKinematic = true;
  engine::SceneObject* weight = CreateBox({0, 3.5f, 0}, Vector3::One(), 1.0f, "Weight");
  auto* joint = weight->AddComponent<engine::ConfigurableJoint>();
  joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
  joint->connectedBody = Body(anchor);
  Simulate(0.5f);
  ASSERT_TRUE(joint->IsBuilt());
  EXPECT_NEAR(weight->Position().y, 3.5f, 0.02f);
  runtime.Destroy(anchor);
  Simulate(0.5f);
  EXPECT_FALSE(joint->IsBuilt());
  EXPECT_LT(weight->Position().y, 3.0f);  // nothing holds it now
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(PhysicsJoints, ConfigurableJointLimitsTheAnchorDistance) {
  struct Case {
    const char* name;
    float spring, damper;
    bool reel;  // shrink the limit 1 m/s from 3 m down to 0.2 m
  };
  const Case cases[] = {
      {"soft limit reeled in", 200, 30, true},
      {"hard limit", 0, 0, false},
      {"a spring too stiff to push step by step holds like the hard limit", 10000000, 1000000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A weightless trailer 3 m from its hitch point in the world.
    engine::SceneObject* trailer = CreateBox({3, 0, 0}, Vector3::One(), 20.0f, "Trailer");
    Body(trailer)->useGravity = false;
    auto* joint = trailer->AddComponent<engine::ConfigurableJoint>();
    joint->autoConfigureConnectedAnchor = false;
    joint->connectedAnchor = {0, 0, 0};
    joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Limited;
    joint->linearLimit.limit = 3.0f;
    joint->linearLimitSpring = {c.spring, c.damper};
    Step();
    EXPECT_NEAR(joint->LimitedDistance(), 3.0f, 1e-3f);
    if (!c.reel) Body(trailer)->SetVelocity({5, 2, 0});  // pulls away hard
    float farthest = 0;
    for (int i = 0; i < 200; ++i) {
      if (c.reel) joint->linearLimit.limit = std::max(0.2f, joint->linearLimit.limit - 0.02f);
      Step();
      farthest = std::max(farthest, joint->LimitedDistance());
    }
    if (c.reel) {
      EXPECT_LT(joint->LimitedDistance(), 0.3f);  // pulled in to the limit (it may swing inside it)
    } else {
      EXPECT_LT(farthest, 3.02f);
      EXPECT_GT(farthest, 2.95f);
    }
    runtime.DestroyImmediate(trailer);
  }
}

}  // namespace
}  // namespace physics_test
