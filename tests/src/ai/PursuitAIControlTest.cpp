// The pursuit driver on small fixtures: its two ways of noticing the target (close by, and in sight
// in front with nothing in between), its aim at the target's predicted position, and a target that
// is missing or destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/PursuitAIControl.h"
#include "engine/physics/BoxCollider.h"
#include "support/DriverFixture.h"

namespace {

using engine::Vector3;
using Zavrin::PursuitAIControl;

class PursuitDriver : public test::DriverWorld {
 protected:
  // A floating pursuer at `position` facing +z, after a floating target car at `target`.
  PursuitAIControl* Pursuer(const Vector3& position, const Vector3& target,
                            test::WheeledVehicle* targetOut = nullptr, const std::string& name = "pursuer") {
    test::WheeledVehicle t = test::CreateWheeledVehicle(ctx, target);
    t.body->useGravity = false;
    if (targetOut) *targetOut = t;
    auto* config = Config<Zavrin::PursuitAIConfigAsset>("pursuit " + name);
    return AddDriver<PursuitAIControl>(
        position, 0,
        [&](PursuitAIControl& d) {
          d.Owner().SetName(name);
          d.AIConfigAsset = config;
          d.TargetRB = t.body;
        },
        true);
  }
  void Wall(const Vector3& centre) {
    engine::SceneObject* o = ctx.Create("wall");
    o->SetPosition(centre);
    o->AddComponent<engine::BoxCollider>()->size = {30, 10, 1};
  }
};

// Each case far from the others: nothing of one lies on another's line of sight.
TEST_F(PursuitDriver, NoticesTheTargetCloseByOrInSightInFront) {
  struct Case {
    const char* what;
    float targetZ;     // straight ahead (positive) or behind
    float wallZ;       // 0: no wall
    double noticedBy;  // seconds, or negative for never (within 12 s)
  } cases[] = {
      {"25 m away behind a wall: close enough at once", 25, 12, 0.05},
      {"100 m ahead in the open: at the next check", 100, 0, 5.05},
      {"100 m ahead behind a wall", 100, 50, -1},
      {"100 m behind in the open: only by coming close", -100, 0, -1},
      {"160 m ahead: beyond the line of sight", 160, 0, -1},
  };
  std::vector<PursuitAIControl*> pursuers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const float x = 1000.0f * static_cast<float>(i);
    pursuers.push_back(Pursuer({x, 50, 0}, {x, 50, cases[i].targetZ}, nullptr, cases[i].what));
    if (cases[i].wallZ != 0) Wall({x, 50, cases[i].wallZ});
  }
  std::vector<double> noticed(std::size(cases), -1);
  for (int step = 0; step < 600; ++step) {
    ctx.Step();
    for (size_t i = 0; i < pursuers.size(); ++i) {
      if (noticed[i] < 0 && pursuers[i]->InPursuit) noticed[i] = engine::Time::GameTime();
      if (!pursuers[i]->InPursuit) {
        EXPECT_TRUE(pursuers[i]->HandBrake()) << cases[i].what << ": waits parked";
        EXPECT_EQ(pursuers[i]->Acceleration(), 0) << cases[i].what;
      }
    }
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    if (cases[i].noticedBy < 0) {
      EXPECT_LT(noticed[i], 0) << "noticed at " << noticed[i];
    } else {
      EXPECT_GE(noticed[i], 0);
      EXPECT_LE(noticed[i], cases[i].noticedBy);
    }
  }
  // A noticed target is chased for good: the hand brake is off.
  EXPECT_FALSE(pursuers[0]->HandBrake());
}

TEST_F(PursuitDriver, AimsWhereTheTargetWillBe) {
  test::WheeledVehicle target;
  PursuitAIControl* d = Pursuer({0, 50, 0}, {0, 50, 60}, &target);
  ctx.Step();
  d->InPursuit = true;
  // 20 m/s along +z with the default settings: 20 × (5 + 0.5) and 20 × (11 + 0.6) ahead of it.
  target.body->SetVelocity({0, 0, 20});
  d->ForwardMove();
  EXPECT_NEAR(d->TargetPoint.z, 60 + 110, 1e-3f);
  EXPECT_NEAR(d->TurnPredictionPoint.z, 60 + 232, 1e-3f);
  EXPECT_NEAR(d->Horizontal(), 0, 1e-4f);
  EXPECT_EQ(d->Acceleration(), 1) << "from a standstill";

  // Facing away from a target that moves away: it lies behind, so the speed is MinSpeed and the
  // steering at full lock.
  target.root->SetPosition({3, 50, -60});
  ctx.Step();
  target.body->SetVelocity({0, 0, -20});
  Move(*d->Car(), {0, 0, 12});
  d->ForwardMove();
  EXPECT_LT(d->TargetPoint.z, 0);
  EXPECT_NEAR(d->BrakeReverse(), 0.5f, 1e-4f) << "MinSpeed 6 at 12 m/s";
  EXPECT_FLOAT_EQ(std::fabs(d->Horizontal()), 1);
}

TEST_F(PursuitDriver, WithoutATargetOrWhenItIsDestroyedTheCarStandsOnItsHandBrake) {
  test::WheeledVehicle target;
  PursuitAIControl* chasing = Pursuer({0, 50, 0}, {0, 50, 20}, &target, "chaser");
  PursuitAIControl* lonely = Pursuer({500, 50, 0}, {500, 50, 20}, nullptr, "lonely");
  lonely->TargetRB = nullptr;
  ctx.Step(2);
  EXPECT_TRUE(chasing->InPursuit);
  EXPECT_FALSE(lonely->Enabled());
  EXPECT_TRUE(lonely->HandBrake());
  ASSERT_EQ(ctx.log.ErrorCount(), 1);
  EXPECT_NE(ctx.log.Records().back().message.find("[lonely]"), std::string::npos);

  ctx.runtime.DestroyImmediate(target.root);
  ctx.Step();
  EXPECT_FALSE(chasing->Enabled());
  EXPECT_TRUE(chasing->HandBrake());
  EXPECT_EQ(chasing->Acceleration(), 0);
  EXPECT_EQ(chasing->Car()->CarControl(), chasing);
  ASSERT_EQ(ctx.log.ErrorCount(), 2);
  EXPECT_NE(ctx.log.Records().back().message.find("[chaser]"), std::string::npos);
}

}  // namespace
