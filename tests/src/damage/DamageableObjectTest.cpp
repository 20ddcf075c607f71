// Part health: clamped damage, one death, restoration and the pending-damage record.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "damage/DamageableObject.h"
#include "damage/DamageableObjectData.h"
#include "damage/MoveableDO.h"
#include "support/EventWatcher.h"
#include "support/SceneTestContext.h"

namespace {

using Zavrin::DamageableObject;

// Exercises how a part's health reacts to hits, kills and restores, and what its listeners see
// meanwhile. The fixture builds a part inside a scene, and the tests drive it through its public
// calls, then compare health, the reported change and the dead state. The subclass counts its own
// death calls, so a second death or a wrong order against the death event shows up. Later tests
// cover the mesh centre, a part that can be pushed, and a record that gathers damage before
// applying it.
class Part : public DamageableObject {
 public:
  void DoDeath() override { ++deaths; }
  int deaths = 0;
};

class DamageableObjectTest : public ::testing::Test {
 protected:
  // Health and MaxDamage are set before construction ends, so the part initialises with them and
  // treats this health as its full value. The infinite default leaves hits unlimited, so a part
  // with 10 health can take all of 25.
  Part* MakePart(float health, float maxDamage = std::numeric_limits<float>::infinity()) {
    ctx.runtime.BeginConstruction();
    Part* p = ctx.Add<Part>("part");
    p->Health = health;
    p->MaxDamage = maxDamage;
    ctx.runtime.EndConstruction();
    return p;
  }
  test::SceneTestContext ctx;
};

TEST_F(DamageableObjectTest, HitsAreClampedAndReported) {
  Part* p = MakePart(100, 30);
  EXPECT_TRUE(p->IsInited());
  EXPECT_EQ(p->HealthPercent(), 1);
  test::EventWatcher<float> changes(p->OnChangeHealthAction);
  p->SetDamage(50);
  EXPECT_EQ(p->Health, 70);
  EXPECT_FLOAT_EQ(p->HealthPercent(), 0.7f);
  ASSERT_EQ(changes.Count(), 1u);
  // The hit of 50 is cut to MaxDamage, 30, so health goes from 100 to 70 and listeners get the
  // signed change, -30.
  EXPECT_EQ(std::get<0>(changes.Last()), -30);

  p->SetDamage(-5);  // negative damage counts as none, and is still reported
  EXPECT_EQ(p->Health, 70);
  EXPECT_EQ(std::get<0>(changes.Last()), 0);
  p->SetDamage(std::nanf(""));  // dropped with an error: health stays sound
  EXPECT_EQ(p->Health, 70);
  // The two reports are the clamped hit and the negative one; the NaN raised no event.
  EXPECT_EQ(changes.Count(), 2u);
  EXPECT_TRUE(ctx.log.Contains("[part] damage that is not a number was ignored"));
}

TEST_F(DamageableObjectTest, DiesOnceAndThenTakesNoDamage) {
  Part* p = MakePart(10);
  std::vector<std::string> order;
  p->OnChangeHealthAction.Add(
      [&](float d) { order.push_back("change " + std::to_string(static_cast<int>(d))); });
  p->OnDeathAction.Add([&] { order.push_back("death event, deaths so far " + std::to_string(p->deaths)); });
  p->SetDamage(25);
  // Health is not floored at zero: 10 - 25 leaves -15, while HealthPercent stops at 0.
  EXPECT_EQ(p->Health, -15);
  EXPECT_EQ(p->HealthPercent(), 0);
  EXPECT_TRUE(p->IsDead());
  // The health change is told first, then the death event, and DoDeath runs last, which is why the
  // death listener still counts 0 deaths.
  EXPECT_EQ(order, (std::vector<std::string>{"change -25", "death event, deaths so far 0"}));
  EXPECT_EQ(p->deaths, 1);
  p->SetDamage(5);
  p->Kill();
  EXPECT_EQ(p->Health, -15);
  EXPECT_EQ(p->deaths, 1);
  EXPECT_EQ(order.size(), 2u);
}

// A hit and a restore are told after the health changed: a listener (the HUD, the engine smoke) reads
// the part's new health from inside the event.
TEST_F(DamageableObjectTest, ListenersOfAHitOrARestoreSeeTheNewHealth) {
  struct Row {
    const char* what;
    float health;
    float firstHit;  // dealt before listening; 0 for none
    bool restore;    // else the part takes `hit`
    float hit;
    float change, seenHealth, seenPercent;
    bool seenDead;
  };
  // In the last row the first hit takes 100 down to -15, so the restore reports 115, and the
  // listener already finds the part alive at 100.
  const Row rows[] = {
      {"a hit", 100, 0, false, 30, -30, 70, 0.7f, false},
      {"a fatal hit", 10, 0, false, 25, -25, -15, 0, true},
      {"a restore after a fatal hit", 100, 115, true, 0, 115, 100, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Part* p = MakePart(row.health);
    if (row.firstHit > 0) p->SetDamage(row.firstHit);
    int calls = 0;
    // The percentage starts at -1, which no row expects, so the 0 of the fatal hit can only come
    // from the listener.
    float change = 0, seenHealth = 0, seenPercent = -1;
    bool seenDead = false;
    p->OnChangeHealthAction.Add([&](float d) {
      ++calls;
      change = d;
      seenHealth = p->Health;
      seenPercent = p->HealthPercent();
      seenDead = p->IsDead();
    });
    if (row.restore) {
      p->RestoreObject();
    } else {
      p->SetDamage(row.hit);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(change, row.change);
    EXPECT_EQ(seenHealth, row.seenHealth);
    EXPECT_FLOAT_EQ(seenPercent, row.seenPercent);
    EXPECT_EQ(seenDead, row.seenDead);
  }
}

// Kill works in the opposite order to SetDamage: it raises the event first and sets Health to 0
// afterwards. A listener that reads Health inside the event therefore gets the old value here.
TEST_F(DamageableObjectTest, KillReportsTheWholeHealthBeforeDropping) {
  Part* p = MakePart(40);
  float seenHealth = 0;
  float change = 0;
  p->OnChangeHealthAction.Add([&](float d) {
    change = d;
    seenHealth = p->Health;
  });
  p->Kill();
  EXPECT_EQ(change, -40);
  EXPECT_EQ(seenHealth, 40);  // listeners still see the old value
  EXPECT_EQ(p->Health, 0);
  EXPECT_EQ(p->HealthPercent(), 0);
  EXPECT_EQ(p->deaths, 1);
}

TEST_F(DamageableObjectTest, RestoreRaisesThePositiveDifferenceOnlyWhenDamaged) {
  Part* p = MakePart(100);
  test::EventWatcher<float> changes(p->OnChangeHealthAction);
  p->RestoreObject();
  EXPECT_EQ(changes.Count(), 0u);
  p->SetDamage(115);
  p->RestoreObject();
  // The rise is measured from the real health below zero: 100 - (-15) = 115, not 100.
  EXPECT_EQ(std::get<0>(changes.Last()), 115);
  EXPECT_EQ(p->Health, 100);
  EXPECT_EQ(p->HealthPercent(), 1);
  EXPECT_FALSE(p->IsDead());
}

TEST_F(DamageableObjectTest, CentrePointIsTheMeanOfTheMeshVertices) {
  Part* bare = MakePart(100);
  // Without a mesh there are no vertices to average, and the centre is the local origin.
  EXPECT_EQ(bare->LocalCenterPoint(), engine::Vector3::Zero());

  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}});
  engine::Mesh* m = ctx.assets.Add("panel", std::move(mesh));
  ctx.runtime.BeginConstruction();
  auto* o = ctx.Create("door");
  o->AddComponent<engine::MeshFilter>()->SetSharedMesh(m);
  auto* door = o->AddComponent<Part>();
  ctx.runtime.EndConstruction();
  // The z values 0, 0, 0 and 6 average to 1.5, whereas the middle of the bounds would be 3, so
  // this tells a vertex mean from a box centre.
  EXPECT_EQ(door->LocalCenterPoint(), (engine::Vector3{1, 2, 1.5f}));
}

TEST_F(DamageableObjectTest, MoveablePartIsPushedAndPutBack) {
  ctx.runtime.BeginConstruction();
  auto* o = ctx.Create("bumper");
  o->SetLocalPosition({0, 0.5f, 2});
  auto* part = o->AddComponent<Zavrin::MoveableDO>();
  ctx.runtime.EndConstruction();
  EXPECT_EQ(part->InitialPos, (engine::Vector3{0, 0.5f, 2}));
  part->MoveObject({0, 0, -0.1f});
  EXPECT_NEAR(o->LocalPosition().z, 1.9f, 1e-6);
  part->SetDamage(20);
  part->RestoreObject();
  EXPECT_EQ(o->LocalPosition(), part->InitialPos);
  // Health is not set in this test, so 100 is the value the part started with.
  EXPECT_EQ(part->Health, 100);
}

TEST_F(DamageableObjectTest, PendingDamageKeepsTheStrongestHitAndAppliesItOnce) {
  Part* p = MakePart(100);
  Zavrin::DamageableObjectData data(p);
  for (float d : {3.0f, 7.0f, 5.0f}) data.TrySetMaxDamage(d);
  {
    // The inner block ends the watcher before the part whose event it watches is destroyed below.
    test::EventWatcher<float> changes(p->OnChangeHealthAction);
    data.ApplyDamage();
    // Of 3, 7 and 5 only the largest counts: 100 - 7 = 93, where a sum would leave 85 and the last
    // hit 95.
    EXPECT_EQ(p->Health, 93);
    EXPECT_EQ(data.Damage, 0);
    data.ApplyDamage();  // nothing pending: nothing called
    EXPECT_EQ(changes.Count(), 1u);
  }

  ctx.runtime.DestroyImmediate(&p->Owner());
  data.TrySetMaxDamage(10);
  data.ApplyDamage();  // the part is gone: the record is just cleared
  EXPECT_EQ(data.Damage, 0);
}

}  // namespace
