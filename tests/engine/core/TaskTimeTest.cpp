// Resumable tasks and the clocks of the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "support/SceneTestContext.h"

namespace {

using engine::Task;

// The tasks below append to the one list of marks, so a test can read from it both which lines ran
// and in what order. Being a component, it also owns the tasks started on it, and some tests stop
// them through it.
class Host : public engine::Component {
 public:
  std::vector<std::string> marks;
};

// The mark is taken by value because the coroutine keeps its own copy of its parameters; a
// reference could dangle by the time the wait ends. The host is only a pointer, so it has to
// outlive the wait.
Task WaitThenMark(Host* h, double seconds, std::string mark) {
  co_await engine::WaitForSeconds{seconds};
  h->marks.push_back(std::move(mark));
}

Task RealWaitThenMark(Host* h, double seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  h->marks.push_back("real");
}

// Marks before it waits, so the first tick lands inside StartTask. The loop has no exit, so a test
// must stop the task before it can expect a running count of 0.
Task Ticker(Host* h) {
  for (;;) {
    h->marks.push_back("tick");
    co_await engine::NextFrame{};
  }
}

Task Inner(Host* h) {
  h->marks.push_back("inner-begin");
  co_await engine::NextPhysicsStep{};
  h->marks.push_back("inner-end");
}

Task Outer(Host* h) {
  co_await Inner(h);
  h->marks.push_back("outer-end");
  co_await engine::EndOfFrame{};
  h->marks.push_back("end-of-frame");
}

class TaskTest : public ::testing::Test {
 protected:
  test::SceneTestContext ctx;
  Host* host = ctx.Add<Host>("host");
};

// With the scale at 0 the two frames add 0.11 s of real time but no game time, so only the
// real-time wait of 0.1 s ends. The scaled wait starts counting once the scale is 1: 0.05 is too
// short, 0.11 is enough.
TEST_F(TaskTest, ScaledWaitPausesAtTimeScaleZeroButRealTimeWaitGoesOn) {
  host->StartTask(WaitThenMark(host, 0.1, "scaled"));
  host->StartTask(RealWaitThenMark(host, 0.1));
  engine::Time::SetTimeScale(0);
  ctx.Frame(0.05);
  ctx.Frame(0.06);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"real"}));
  // Physics runs on scaled time too, so a paused game takes no steps.
  EXPECT_EQ(ctx.runtime.Stats().physicsSteps, 0u);
  engine::Time::SetTimeScale(1);
  ctx.Frame(0.05);
  EXPECT_EQ(host->marks.size(), 1u);
  ctx.Frame(0.06);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(TaskTest, RunsToTheFirstWaitAtOnceThenOncePerFrame) {
  host->StartTask(Ticker(host));
  // One tick before any frame has run; the two frames below add one each.
  EXPECT_EQ(host->marks.size(), 1u);
  ctx.Frame(0.01);
  ctx.Frame(0.01);
  EXPECT_EQ(host->marks.size(), 3u);
}

TEST_F(TaskTest, NestedTaskRunsInsideAndResumesItsCaller) {
  host->StartTask(Outer(host));
  EXPECT_EQ(host->marks, (std::vector<std::string>{"inner-begin"}));
  // One step is enough for the whole chain: the physics step resumes the inner task, its end
  // resumes the outer one at once, and the end of the same frame resumes that a last time.
  ctx.Step();
  EXPECT_EQ(host->marks, (std::vector<std::string>{"inner-begin", "inner-end", "outer-end", "end-of-frame"}));
  EXPECT_EQ(ctx.runtime.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, WaitsForAConditionAndForAnotherTask) {
  bool open = false;
  // The host and flag are parameters, not captures, because a lambda coroutine's captures live in
  // the closure object while its parameters are copied into the coroutine. The inner predicate
  // captures the pointer, so it sees the later change to the flag.
  auto gate = [](Host* h, bool* flag) -> Task {
    co_await engine::WaitUntil{[flag] { return *flag; }};
    h->marks.push_back("gate");
  };
  engine::TaskHandle first = host->StartTask(gate(host, &open));
  auto follower = [](Host* h, engine::TaskHandle other) -> Task {
    co_await engine::WaitForTask{other};
    h->marks.push_back("after");
  };
  // Must start after the gate: the order of the final marks within one frame rests on it.
  host->StartTask(follower(host, first));
  ctx.Frame(0.01);
  EXPECT_TRUE(host->marks.empty());
  open = true;
  ctx.Frame(0.01);
  // The follower checks after the gate in the same pass, so it goes on in the same frame.
  EXPECT_EQ(host->marks, (std::vector<std::string>{"gate", "after"}));
}

TEST_F(TaskTest, StopsByHandleByOwnerAndWithTheObject) {
  engine::TaskHandle a = host->StartTask(Ticker(host));
  host->StopTask(a);
  ctx.Frame(0.01);
  // The one mark comes from the start itself; the stopped task adds none in the frame.
  EXPECT_EQ(host->marks.size(), 1u);

  host->StartTask(Ticker(host));
  host->StartTask(Ticker(host));
  host->StopAllTasks();
  EXPECT_EQ(ctx.runtime.Tasks().RunningCount(), 0u);

  host->StartTask(Ticker(host));
  // Deactivating ends the task at once, with no frame in between.
  host->Owner().SetActive(false);
  EXPECT_EQ(ctx.runtime.Tasks().RunningCount(), 0u);
  EXPECT_FALSE(host->StartTask(Ticker(host)));  // an inactive object starts nothing

  host->Owner().SetActive(true);
  host->StartTask(Ticker(host));
  // The count is read only after a frame, so the test does not require that Destroy ends the task
  // immediately.
  ctx.runtime.Destroy(&host->Owner());
  ctx.Frame(0.01);
  EXPECT_EQ(ctx.runtime.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, ATaskMayStopItself) {
  auto selfStop = [](Host* h) -> Task {
    h->marks.push_back("once");
    co_await engine::NextFrame{};
    // The task is still executing here, so its coroutine frame must stay alive until the next wait
    // suspends it. The second frame below would add the last mark if the stop had not held.
    h->StopAllTasks();
    co_await engine::NextFrame{};
    h->marks.push_back("never");
  };
  host->StartTask(selfStop(host));
  ctx.Frame(0.01);
  ctx.Frame(0.01);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"once"}));
  EXPECT_EQ(ctx.runtime.Tasks().RunningCount(), 0u);
}

// How real frame times turn into fixed steps.
TEST(TimeTest, AccumulatorCapAndBadInput) {
  test::SceneTestContext ctx;
  struct Row {
    double frame;
    int steps;  // physics steps that frame
  } rows[] = {
      {0.05, 2},    // 2 steps, 0.01 carried over
      {0.01, 1},    // the carry completes a step
      {0.019, 0},   // not yet a whole step
      {1.0, 8},     // capped at 8 steps, the rest dropped
      {0.0005, 0},  // only the part-step carried over remains, not the dropped backlog
  };
  // The rows share one context and depend on their order, since what is left over passes from one
  // to the next. With 0.019 s left, the last row reaches 0.0195, short of a 0.02 step; a kept
  // backlog would run 8 more.
  for (const Row& r : rows) {
    ctx.Frame(r.frame);
    EXPECT_EQ(ctx.runtime.Stats().stepsLastFrame, r.steps) << "frame of " << r.frame;
  }
  EXPECT_GT(ctx.runtime.Stats().droppedSteps, 0u);

  // Bad frame times must leave the clock exactly where it was, hence the comparison without a
  // tolerance.
  const double before = engine::Time::GameTime();
  ctx.Frame(std::nan(""));
  ctx.Frame(-1);
  EXPECT_EQ(engine::Time::GameTime(), before);
  EXPECT_EQ(ctx.log.Count("Frame time"), 2);

  engine::Time::SetTimeScale(-0.5f);
  engine::Time::SetTimeScale(std::nanf(""));
  engine::Time::SetFixedDeltaTime(0);
  // The refused setters leave the old values in place and log one error each, which with the two
  // bad frame times makes five.
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_EQ(engine::Time::FixedDeltaTime(), 0.02f);
  EXPECT_EQ(ctx.log.ErrorCount(), 5);
}

TEST(TimeTest, DeltaTimeIsTheFixedStepInsidePhysicsAndScaledOutside) {
  test::SceneTestContext ctx;
  struct Probe : engine::Component {
    // Starting at -1 makes a callback that did not run fail the test instead of passing on a
    // plausible zero.
    float inStep = -1, inFrame = -1;
    double sinceLoad = -1;
    void PerPhysicsStep() override { inStep = engine::Time::DeltaTime(); }
    void PerFrame() override {
      inFrame = engine::Time::DeltaTime();
      sinceLoad = engine::Time::TimeSinceLevelLoad();
    }
  };
  auto* p = ctx.Add<Probe>("probe");
  engine::Time::SetTimeScale(0.5f);
  // At half speed 0.04 s becomes 0.02 s of game time, just one fixed step. The step itself is not
  // halved to 0.01.
  ctx.Frame(0.04);
  EXPECT_FLOAT_EQ(p->inStep, 0.02f);
  EXPECT_FLOAT_EQ(p->inFrame, 0.02f);
  ctx.runtime.MarkLevelLoaded();
  ctx.Frame(0.1);
  EXPECT_NEAR(p->sinceLoad, 0.05, 1e-9);
  // Real time ignores the scale and the level load: 0.04 + 0.1.
  EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 0.14, 1e-9);
}

TEST(EventTest, HandlersMayRemoveThemselvesOrAddOthersWhileRaised) {
  engine::Event<int> event;
  std::vector<std::string> calls;
  engine::EventHandle self;
  // Captured by reference, because the handle is assigned only after Add has returned.
  self = event.Add([&](int v) {
    calls.push_back("self" + std::to_string(v));
    event.Remove(self);
  });
  event.Add([&](int v) {
    calls.push_back("adder" + std::to_string(v));
    // The guard adds the late handler once. It is not called in the pass that adds it, so its
    // first call is for 2.
    if (v == 1) event.Add([&](int w) { calls.push_back("late" + std::to_string(w)); });
  });
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"self1", "adder1", "adder2", "late2"}));

  struct Listener {
    int hits = 0;
    void On(int) { ++hits; }
  } listener;
  event.Add(&listener, &Listener::On);
  // No handle here: the pair of object and method names the subscription to remove.
  event.Remove(&listener, &Listener::On);
  event.Invoke(3);
  EXPECT_EQ(listener.hits, 0);
  event.Clear();
  EXPECT_TRUE(event.Empty());
  event.Invoke(4);  // nothing subscribed: nothing happens
}

}  // namespace
