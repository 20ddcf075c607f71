// The runtime's systems: the after-step phase, and systems added or removed from inside any pass
// over them (the first physics world is made while the scene manager builds a scene in its
// BeginFrame). Like the hook lists: one removed before its turn is skipped, one added joins from the
// next pass, and nothing runs twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/FileAssetStore.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/SceneManager.h"
#include "support/SceneTestContext.h"

namespace {

enum class Phase { BeginFrame, PhysicsStep, AfterPhysicsStep, Render, UpdateAudio, SceneUnloading, Focus };

struct Turn {
  Phase phase;
  std::string system;
};

// Writes each of its turns to a shared journal, and can act once at its next turn in a phase.
class Probe : public engine::RuntimeSystem {
 public:
  Probe(std::string name, std::vector<Turn>& journal) : name_(std::move(name)), journal_(journal) {}

  void At(Phase phase, std::function<void()> action) {
    phase_ = phase;
    action_ = std::move(action);
  }

  void BeginFrame() override { Ran(Phase::BeginFrame); }
  void PhysicsStep(float) override { Ran(Phase::PhysicsStep); }
  void AfterPhysicsStep(float) override { Ran(Phase::AfterPhysicsStep); }
  void Render() override { Ran(Phase::Render); }
  void UpdateAudio() override { Ran(Phase::UpdateAudio); }
  void SceneUnloading(engine::Scene&) override { Ran(Phase::SceneUnloading); }
  void ApplicationFocus(bool) override { Ran(Phase::Focus); }

 private:
  void Ran(Phase phase) {
    journal_.push_back({phase, name_});
    if (phase != phase_ || !action_) return;
    auto action = std::move(action_);
    action_ = nullptr;
    action();
  }

  std::string name_;
  std::vector<Turn>& journal_;
  Phase phase_ = Phase::BeginFrame;
  std::function<void()> action_;
};

class RuntimeSystems : public ::testing::Test {
 protected:
  ~RuntimeSystems() override {
    for (const auto& p : probes) ctx.runtime.RemoveSystem(p.get());
  }

  Probe& Make(const std::string& name) {
    return *probes.emplace_back(std::make_unique<Probe>(name, journal));
  }

  // One pass of `phase`: a frame of one physics step, a scene unloaded, or a focus change.
  void Pass(Phase phase) {
    if (phase == Phase::SceneUnloading) {
      ctx.runtime.UnloadScene(ctx.runtime.CreateScene("spare"));
    } else if (phase == Phase::Focus) {
      ctx.runtime.NotifyApplicationFocus(false);
    } else {
      ctx.Step();
    }
  }

  // Who ran in `phase` since the last call.
  std::vector<std::string> Ran(Phase phase) {
    std::vector<std::string> names;
    for (const Turn& t : journal)
      if (t.phase == phase) names.push_back(t.system);
    journal.clear();
    return names;
  }

  test::SceneTestContext ctx;
  std::vector<Turn> journal;
  std::vector<std::unique_ptr<Probe>> probes;
};

using Names = std::vector<std::string>;

TEST_F(RuntimeSystems, AddedAndRemovedDuringAPassOfEveryPhase) {
  const std::pair<Phase, const char*> phases[] = {
      {Phase::BeginFrame, "BeginFrame"},
      {Phase::PhysicsStep, "PhysicsStep"},
      {Phase::AfterPhysicsStep, "AfterPhysicsStep"},
      {Phase::Render, "Render"},
      {Phase::UpdateAudio, "UpdateAudio"},
      {Phase::SceneUnloading, "SceneUnloading"},
      {Phase::Focus, "ApplicationFocus"},
  };
  constexpr int kNewcomers = 20;  // four systems fill the list exactly: any add moves it
  for (const auto& [phase, name] : phases) {
    SCOPED_TRACE(name);
    for (const auto& p : probes) ctx.runtime.RemoveSystem(p.get());
    probes.clear();
    Probe& before = Make("before");
    Probe& first = Make("first");
    Probe& victim = Make("victim");
    Probe& last = Make("last");
    for (Probe* p : {&before, &first, &victim, &last}) ctx.runtime.AddSystem(p);
    std::vector<Probe*> newcomers;
    Names expectedNext{"last"};
    for (int i = 0; i < kNewcomers; ++i) {
      newcomers.push_back(&Make("new" + std::to_string(i)));
      expectedNext.push_back("new" + std::to_string(i));
    }
    expectedNext.push_back("first");
    first.At(phase, [&] {
      ctx.runtime.RemoveSystem(&before);  // it already had its turn
      ctx.runtime.RemoveSystem(&victim);  // before its turn: skipped
      for (Probe* p : newcomers) ctx.runtime.AddSystem(p);
      ctx.runtime.AddSystem(&last);  // already in: still one turn
      ctx.runtime.RemoveSystem(&first);
      ctx.runtime.AddSystem(&first);  // back in, at the end
    });
    Ran(phase);
    Pass(phase);
    EXPECT_EQ(Ran(phase), (Names{"before", "first", "last"}));
    Pass(phase);
    EXPECT_EQ(Ran(phase), expectedNext);

    for (Probe* p : {&first, &last}) ctx.runtime.RemoveSystem(p);
    for (Probe* p : newcomers) ctx.runtime.RemoveSystem(p);
    Pass(phase);
    EXPECT_EQ(Ran(phase), Names{});
  }
}

// A pass inside a pass (a system unloads a scene during the physics step): what the inner one
// removes is skipped by the outer one too, and what it adds waits for the next outer pass.
TEST_F(RuntimeSystems, APassInsideAPassKeepsBothWhole) {
  Probe& first = Make("first");
  Probe& victim = Make("victim");
  Probe& last = Make("last");
  Probe& newcomer = Make("newcomer");
  for (Probe* p : {&first, &victim, &last}) ctx.runtime.AddSystem(p);
  first.At(Phase::PhysicsStep, [&] { ctx.runtime.UnloadScene(ctx.runtime.CreateScene("spare")); });
  last.At(Phase::SceneUnloading, [&] {
    ctx.runtime.RemoveSystem(&victim);
    ctx.runtime.AddSystem(&newcomer);
  });
  ctx.Step();
  const std::vector<Turn> turns = journal;
  EXPECT_EQ(Ran(Phase::PhysicsStep), (Names{"first", "last"}));
  journal = turns;
  EXPECT_EQ(Ran(Phase::SceneUnloading), (Names{"first", "victim", "last"}));
  ctx.Step();
  EXPECT_EQ(Ran(Phase::PhysicsStep), (Names{"first", "last", "newcomer"}));
}

// The after-step phase comes once per step, after every system stepped and the step's destroy flush,
// whatever order the systems were added in.
TEST_F(RuntimeSystems, AfterPhysicsStepReadsWhatTheWholeStepLeft) {
  Probe& reader = Make("reader");
  Probe& world = Make("world");
  ctx.runtime.AddSystem(&reader);  // first, as a recorder added before the scene's physics would be
  ctx.runtime.AddSystem(&world);
  engine::SceneObject* wreck = ctx.Create("wreck");
  const engine::Ref<engine::SceneObject> wreckRef(wreck);
  world.At(Phase::PhysicsStep, [&] { ctx.runtime.Destroy(wreck); });
  bool wreckGone = false;
  reader.At(Phase::AfterPhysicsStep, [&] { wreckGone = !wreckRef; });
  ctx.Frame(engine::Time::FixedDeltaTime() * 3);
  EXPECT_TRUE(wreckGone) << "destroyed during the step, gone when the step is read";
  Names order;
  for (const Turn& t : journal)
    if (t.phase == Phase::PhysicsStep || t.phase == Phase::AfterPhysicsStep)
      order.push_back((t.phase == Phase::PhysicsStep ? "step " : "after ") + t.system);
  const Names oneStep{"step reader", "step world", "after reader", "after world"};
  Names threeSteps;
  for (int i = 0; i < 3; ++i) threeSteps.insert(threeSteps.end(), oneStep.begin(), oneStep.end());
  EXPECT_EQ(order, threeSteps);
}

// The case that found it: a scene loaded in the background holds the first rigid body, so the
// physics system joins the list from inside the scene manager's BeginFrame, and the list (exactly
// full) moves. Every other system still has its one turn in that pass.
TEST_F(RuntimeSystems, TheFirstPhysicsWorldArrivesDuringABackgroundLoad) {
  engine::RegisterEngineTypes();
  const auto root = std::filesystem::temp_directory_path() / ("zavrin-systems-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "settings");
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "settings/build.json")
      << R"({"scenes": [{"name": "Yard", "path": "scenes/Yard.json"}]})";
  std::ofstream(root / "scenes/Yard.json")
      << R"({"objects": [{"name": "Crate", "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]}]})";
  {
    engine::FileAssetStore store(root.string());
    engine::ScopedAssetStore scope(store);
    engine::SceneManager scenes(ctx.runtime, store);  // adds itself, first
    Probe& input = Make("input");
    Probe& renderer = Make("renderer");
    Probe& audio = Make("audio");
    for (Probe* p : {&input, &renderer, &audio}) ctx.runtime.AddSystem(p);
    auto op = scenes.LoadSceneAsync("Yard");
    ASSERT_NE(op, nullptr);
    int frames = 0;
    for (; !op->IsDone() && frames < 100; ++frames) {
      Ran(Phase::BeginFrame);
      ctx.Step();
      EXPECT_EQ(Ran(Phase::BeginFrame), (Names{"input", "renderer", "audio"})) << "frame " << frames;
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    engine::PhysicsWorld* world = engine::PhysicsWorld::Find(ctx.runtime.ActiveScene());
    ASSERT_NE(world, nullptr);
    const uint64_t steps = world->StepCount();
    ctx.Step(2);
    EXPECT_EQ(world->StepCount(), steps + 2) << "the physics system steps from then on";
  }
  std::filesystem::remove_all(root);
}

}  // namespace
