// Lifecycle hooks, references, activation, destruction and copies of scene objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/TypeRegistry.h"
#include "support/SceneTestContext.h"

namespace {

// Hooks take no arguments, so this global is how they reach the journal of the running test. The
// fixture sets it and clears it; while it is null, hooks leave no trace.
std::vector<std::string>* g_journal = nullptr;

// Entries read owner name, dot, hook, so a component on object "a" logs "a.create". The tests
// compare these strings exactly, which makes object names part of the expected results.
void Note(const engine::Component& c, const char* hook) {
  if (g_journal) g_journal->push_back(c.Owner().Name() + "." + hook);
}

class Journaled : public engine::Component {
 public:
  void OnCreate() override { Note(*this, "create"); }
  void OnStart() override { Note(*this, "start"); }
  void OnEnable() override { Note(*this, "enable"); }
  void OnDisable() override { Note(*this, "disable"); }
  void OnDestroy() override { Note(*this, "destroy"); }
  void PerPhysicsStep() override { Note(*this, "step"); }
  void PerFrame() override { Note(*this, "frame"); }
  void LateFrame() override { Note(*this, "late"); }
};

// Overrides a single hook so that its mask can be compared with one flag. The destruction and
// search tests also use it as a plain component that writes nothing to the journal.
class StepOnly : public engine::Component {
 public:
  void PerPhysicsStep() override { ++steps; }
  int steps = 0;
};

// Holds each shape of reference a copy has to remap: an object, a component of its own type, and a
// list of objects.
class Linked : public engine::Component {
 public:
  float speed = 1;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Linked> partner;
  std::vector<engine::Ref<engine::SceneObject>> list;
  int runtimeOnly = 0;  // not a designer field: a copy starts from the default

  // A copy carries over the fields named here. A new member that is not added to this list keeps
  // its default in the copy, as runtimeOnly does.
  static void Describe(engine::TypeBuilder<Linked>& t) {
    t.Field("speed", &Linked::speed).Field("target", &Linked::target).Field("partner", &Linked::partner);
    t.Field("list", &Linked::list);
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  // Runs after both members are built, so the journal exists before its address is published.
  LifecycleTest() { g_journal = &journal; }
  // The body runs before the members are destroyed, so hooks fired while ctx is torn down find a
  // null pointer and do not write to the journal.
  ~LifecycleTest() override { g_journal = nullptr; }
  std::vector<std::string> journal;
  test::SceneTestContext ctx;
};

TEST_F(LifecycleTest, HooksRunInOrderAndOnlyThoseOverridden) {
  ctx.Add<Journaled>("a");
  // Create and enable run inside Add itself; start waits for the first step.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));
  ctx.Step();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"a.create", "a.enable", "a.start", "a.step", "a.frame", "a.late"}));

  auto* onlyStep = ctx.Add<StepOnly>("b");
  EXPECT_EQ(onlyStep->Hooks(), engine::kHookPerPhysicsStep);
  // The mask covers only the three repeating hooks. Journaled also overrides create, start,
  // enable, disable and destroy, yet none of them adds a bit.
  EXPECT_EQ(engine::HookMaskOf<Journaled>(),
            engine::kHookPerFrame | engine::kHookLateFrame | engine::kHookPerPhysicsStep);
}

// Within the batch's end, each object gets its create and enable together, parent before child.
// Starts are held back until the next step.
TEST_F(LifecycleTest, ConstructionBatchRunsEveryCreateBeforeAnyStart) {
  ctx.runtime.BeginConstruction();
  auto* root = ctx.Create("root");
  root->AddComponent<Journaled>();
  ctx.Create("child", root)->AddComponent<Journaled>();
  EXPECT_TRUE(journal.empty());  // nothing runs while the batch is open
  ctx.runtime.EndConstruction();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"root.create", "root.enable", "child.create", "child.enable"}));
  ctx.Step();
  // The first four entries come from EndConstruction, so indexes 4 and 5 are the first two of the
  // step: both starts run before either object's physics step.
  EXPECT_EQ(journal[4], "root.start");
  EXPECT_EQ(journal[5], "child.start");
}

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndReactivationDoesNotCreateAgain) {
  auto* root = ctx.Create("root");
  auto* child = ctx.Create("child", root);
  child->AddComponent<Journaled>();
  ctx.Step();
  journal.clear();

  root->SetActive(false);
  // Deactivating the root leaves the child's own flag set. That is why reactivating the root alone
  // is enough to bring the child back.
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  ctx.Step();
  EXPECT_EQ(journal, (std::vector<std::string>{"child.disable"}));

  journal.clear();
  root->SetActive(true);
  ctx.Step();
  // Neither create nor start appears: both ran before the journal was cleared, and they run once
  // in a component's life.
  EXPECT_EQ(journal, (std::vector<std::string>{"child.enable", "child.step", "child.frame", "child.late"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
  auto* o = ctx.Create("late");
  o->SetActive(false);
  auto* c = o->AddComponent<Journaled>();
  ctx.Step();
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(c->IsCreated());
  o->SetActive(true);
  // Checked without a step in between, because activation runs the overdue create and enable at
  // once.
  EXPECT_EQ(journal, (std::vector<std::string>{"late.create", "late.enable"}));
}

TEST_F(LifecycleTest, DisabledComponentKeepsItsStartUntilEnabled) {
  auto* c = ctx.Add<Journaled>("a");
  // Disabled before the first step, so start is still owed. The two steps that follow must neither
  // run it nor drop it.
  c->SetEnabled(false);
  ctx.Step(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable", "a.disable"}));
  c->SetEnabled(true);
  ctx.Step();
  EXPECT_EQ(journal.back(), "a.late");
  // Create, enable, disable and the second enable fill indexes 0 to 3, so the owed start lands at
  // 4, ahead of the step and frame hooks.
  EXPECT_EQ(journal[4], "a.start");
}

TEST_F(LifecycleTest, DestroyIsDeferredAndReferencesTestEmptyAfterwards) {
  auto* o = ctx.Create("doomed");
  auto* c = o->AddComponent<Journaled>();
  engine::Ref<engine::SceneObject> object(o);
  engine::Ref<Journaled> component(c);
  ctx.Step();
  journal.clear();

  ctx.runtime.Destroy(o);
  ctx.runtime.Destroy(o);  // twice is harmless
  EXPECT_TRUE(object);     // still there until the end of the frame
  ctx.runtime.FlushDestroyed();
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_EQ(component.Get(), nullptr);
  // Disable comes before destroy, and each appears once although Destroy was called twice.
  EXPECT_EQ(journal, (std::vector<std::string>{"doomed.disable", "doomed.destroy"}));

  // A new object in the freed slot is not the old one.
  auto* fresh = ctx.Create("fresh");
  EXPECT_FALSE(object);
  // The old reference still carries the id of the dead object, so ids must differ even when
  // storage is reused; otherwise the reference would come back to life pointing at a stranger.
  EXPECT_NE(fresh->Id(), object.Id());
  ctx.runtime.Destroy(static_cast<engine::SceneObject*>(nullptr));  // a null target is ignored
}

TEST_F(LifecycleTest, ComponentDestroyedByAnotherDuringTheFrameGoesAtTheFlush) {
  struct Killer : engine::Component {
    engine::Ref<StepOnly> victim;
    void PerPhysicsStep() override {
      // The reference tests empty once the victim is gone, so later steps skip the call instead of
      // destroying again.
      if (victim) GetRuntime().Destroy(victim.Get());
    }
  };
  auto* victim = ctx.Add<StepOnly>("victim");
  auto* killer = ctx.Add<Killer>("killer");
  killer->victim = victim;
  engine::Ref<StepOnly> ref(victim);
  // The test never flushes by itself, so it relies on Step to carry out the pending destruction.
  ctx.Step(3);
  EXPECT_FALSE(ref);
  // Destroying a component leaves its owner in the scene.
  EXPECT_EQ(ctx.Scene().Find("victim")->ComponentCount(), 0u);
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  // Only registered component types can be copied; without this line the copies would have no
  // Linked at all.
  engine::TypeRegistry::Global().AddComponent<Linked>("Linked");
  engine::Scene& store = ctx.runtime.CreateScene("templates", false);
  auto* outside = ctx.Create("outside");

  auto* root = store.CreateObject("car");
  auto* wheel = store.CreateObject("wheel", root);
  wheel->SetLocalPosition({1, 0, 2});
  wheel->SetTag("Respawn");
  auto* a = root->AddComponent<Linked>();
  auto* b = wheel->AddComponent<Linked>();
  a->speed = 7;
  a->target = wheel;
  a->partner = b;
  a->list = {wheel, outside};
  a->runtimeOnly = 99;
  // Together with a's partner this forms a loop between parent and child, so remapping has to work
  // both down and up the hierarchy.
  b->partner = a;
  EXPECT_FALSE(a->IsCreated());  // templates never run

  auto* copy = ctx.runtime.Instantiate(*root, {10, 0, 0}, engine::Quaternion::Identity());
  auto* ca = copy->GetComponent<Linked>();
  auto* cwheel = copy->FindChild("wheel");
  ASSERT_NE(cwheel, nullptr);
  auto* cb = cwheel->GetComponent<Linked>();
  EXPECT_EQ(ca->speed, 7);
  EXPECT_EQ(ca->runtimeOnly, 0);
  EXPECT_EQ(ca->target.Get(), cwheel);
  EXPECT_EQ(ca->partner.Get(), cb);
  EXPECT_EQ(cb->partner.Get(), ca);
  ASSERT_EQ(ca->list.size(), 2u);
  EXPECT_EQ(ca->list[0].Get(), cwheel);
  EXPECT_EQ(ca->list[1].Get(), outside);  // outside the template: kept
  EXPECT_EQ(cwheel->Tag(), "Respawn");
  // The copy's root stands at (10, 0, 0) unrotated, and the wheel's local (1, 0, 2) adds to it.
  EXPECT_EQ(cwheel->Position(), (engine::Vector3{11, 0, 2}));
  EXPECT_TRUE(ca->IsCreated());
  EXPECT_EQ(a->target.Get(), wheel);  // the original is untouched
}

TEST_F(LifecycleTest, CopyOfAnUnregisteredComponentIsReportedAndSkipped) {
  struct Unlisted : engine::Component {};
  engine::Scene& store = ctx.runtime.CreateScene("templates", false);
  auto* root = store.CreateObject("thing");
  root->AddComponent<Unlisted>();
  // The copy is still made and returned; only the component is left out, with an error naming the
  // object.
  auto* copy = ctx.runtime.Instantiate(*root);
  EXPECT_EQ(copy->ComponentCount(), 0u);
  EXPECT_TRUE(ctx.log.Contains("[thing] a component cannot be copied"));
}

TEST_F(LifecycleTest, FindsComponentsAcrossTheHierarchy) {
  auto* root = ctx.Create("root");
  auto* mid = ctx.Create("mid", root);
  auto* leaf = ctx.Create("leaf", mid);
  auto* top = root->AddComponent<StepOnly>();
  auto* deep = leaf->AddComponent<StepOnly>();
  mid->SetActive(false);

  // The search begins at the object itself, so leaf's own component wins over the one on root. The
  // flag admits inactive objects, which leaf is through mid.
  EXPECT_EQ(leaf->GetComponentInParent<StepOnly>(true), deep);
  EXPECT_EQ(root->GetComponentInChildren<StepOnly>(), top);
  std::vector<StepOnly*> all;
  root->GetComponentsInChildren(all);
  EXPECT_EQ(all.size(), 1u);  // the inactive branch is skipped
  all.clear();
  root->GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 2u);
  std::vector<StepOnly*> inScene;
  ctx.Scene().FindObjectsOfType(inScene, true);
  EXPECT_EQ(inScene.size(), 2u);
  leaf->SetTag("Respawn");
  EXPECT_EQ(ctx.runtime.FindWithTag("Respawn"), nullptr);  // inactive objects are not found by tag
  mid->SetActive(true);
  EXPECT_EQ(ctx.runtime.FindWithTag("Respawn"), leaf);
  EXPECT_EQ(ctx.Scene().Find("root/mid/leaf"), leaf);
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPoseAndRefusesCycles) {
  auto* a = ctx.Create("a");
  a->SetPosition({5, 0, 0});
  a->SetRotation(engine::Quaternion::AngleAxis(90, engine::Vector3::Up()));
  auto* b = ctx.Create("b");
  b->SetPosition({5, 0, 3});
  b->SetParent(a);
  EXPECT_NEAR(b->Position().z, 3, 1e-5);
  // Turned 90 degrees about up, a has its right axis along world -z. The offset from a to b is (0,
  // 0, 3), which is therefore -3 on a's local x.
  EXPECT_NEAR(b->LocalPosition().x, -3, 1e-5);  // a's forward points along world +x
  EXPECT_NEAR(a->TransformPoint({0, 0, 1}).x, 6, 1e-5);
  const engine::Vector3 back = a->InverseTransformPoint(a->TransformPoint({1, 2, 3}));
  EXPECT_NEAR(back.y, 2, 1e-5);
  a->SetParent(b);
  EXPECT_TRUE(ctx.log.Contains("cannot become a child of its own descendant"));
  // A refused call changes nothing: a stays a root.
  EXPECT_EQ(a->Parent(), nullptr);
}

// The world pose worked out from the local poses of the chain, as matrices, independent of any
// pose kept by the objects themselves.
engine::Matrix4x4 ChainMatrix(const engine::SceneObject& o) {
  const engine::Matrix4x4 local =
      engine::Matrix4x4::TRS(o.LocalPosition(), o.LocalRotation(), o.LocalScale());
  // The parent's matrix stands on the left, so a point passes through the object's own local pose
  // first and the root's last.
  return o.Parent() ? ChainMatrix(*o.Parent()) * local : local;
}
// Multiplies rotations alone, so scale never bends the expected forward direction, not even under
// the uneven scale below.
engine::Quaternion ChainRotation(const engine::SceneObject& o) {
  return o.Parent() ? ChainRotation(*o.Parent()) * o.LocalRotation() : o.LocalRotation();
}

// Every kind of change above an object reaches its world pose, whenever the pose was last read.
TEST_F(LifecycleTest, WorldPosesFollowEveryChangeAboveThem) {
  auto* root = ctx.Create("root");
  auto* mid = ctx.Create("mid", root);
  auto* leaf = ctx.Create("leaf", mid);
  auto* other = ctx.Create("other");
  root->SetPosition({1, 2, 3});
  mid->SetLocalPosition({0, 1, 2});
  mid->SetLocalRotation(engine::Quaternion::AngleAxis(30, engine::Vector3::Up()));
  leaf->SetLocalPosition({0.5f, 0, 1});
  other->SetPosition({-4, 0, 0});
  other->SetRotation(engine::Quaternion::AngleAxis(-60, engine::Vector3::Right()));

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes run in order and build on one another. The uneven scale is undone before the leaf
  // changes parent with its pose kept, since a rotated object under uneven scale is sheared and no
  // local position, rotation and scale could reproduce that.
  const Change changes[] = {
      {"the root moves",
       [&] {
         root->SetPosition({7, -1, 2});
       }},
      {"the root turns",
       [&] { root->SetRotation(engine::Quaternion::AngleAxis(75, engine::Vector3::Up())); }},
      {"the middle turns",
       [&] {
         mid->SetLocalEulerAngles({10, 20, 30});
       }},
      {"the leaf moves in its parent",
       [&] {
         leaf->SetLocalPosition({1, 1, 1});
       }},
      {"the root is scaled unevenly",
       [&] {
         root->SetLocalScale({2, 1, 0.5f});
       }},
      {"the scale is taken back", [&] { root->SetLocalScale(engine::Vector3::One()); }},
      {"the leaf changes parent, keeping its pose", [&] { leaf->SetParent(other); }},
      {"the new parent moves",
       [&] {
         other->SetPosition({0, 5, 0});
       }},
      {"the leaf goes back without keeping its pose", [&] { leaf->SetParent(mid, false); }},
  };
  const engine::Vector3 probe{0.25f, -0.5f, 2};
  for (const Change& change : changes) {
    (void)leaf->Position();  // read before the change, so any kept pose is the old one
    change.apply();
    // Worked out after the change and from local poses only, so a stale world pose in the leaf
    // shows up as a difference.
    const engine::Matrix4x4 world = ChainMatrix(*leaf);
    const engine::Vector3 expected = world.MultiplyPoint3x4(engine::Vector3::Zero());
    const engine::Vector3 position = leaf->Position();
    const engine::Vector3 point = leaf->TransformPoint(probe);
    const engine::Vector3 expectedPoint = world.MultiplyPoint3x4(probe);
    // Starts from the independently computed point, not from the leaf's own TransformPoint, so
    // matching errors in the two directions cannot cancel out.
    const engine::Vector3 back = leaf->InverseTransformPoint(expectedPoint);
    const engine::Vector3 forward = leaf->Forward();
    const engine::Vector3 expectedForward = ChainRotation(*leaf) * engine::Vector3::Forward();
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(position[axis], expected[axis], 1e-4f) << change.what;
      EXPECT_NEAR(point[axis], expectedPoint[axis], 1e-4f) << change.what;
      EXPECT_NEAR(back[axis], probe[axis], 1e-4f) << change.what;
      EXPECT_NEAR(forward[axis], expectedForward[axis], 1e-4f) << change.what;
    }
  }
  // A copy starts from its own local pose, not from anything its original kept.
  (void)mid->Position();
  // The last change put leaf back under mid, so it is copied along. The new parent has a different
  // pose from root, so a world pose carried over from the original would be wrong here.
  engine::SceneObject* copy = ctx.runtime.Instantiate(*mid, other);
  engine::SceneObject* copiedLeaf = copy->FindChild("leaf");
  ASSERT_NE(copiedLeaf, nullptr);
  const engine::Vector3 expected = ChainMatrix(*copiedLeaf).MultiplyPoint3x4(engine::Vector3::Zero());
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(copiedLeaf->Position()[axis], expected[axis], 1e-4f);
}

TEST_F(LifecycleTest, BadLayersAreRefused) {
  auto* o = ctx.Create("o");
  o->SetLayer(12);
  o->SetLayer(32);
  o->SetLayer(-1);
  // Both bad values, one just past each end of the range, leave the earlier 12 in place and log
  // once each.
  EXPECT_EQ(o->Layer(), 12);
  EXPECT_EQ(ctx.log.Count("layers run from 0 to 31"), 2);
}

}  // namespace
