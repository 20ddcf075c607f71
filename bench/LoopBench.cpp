// One frame and one physics step of a scene of 2,000 objects whose components override only
// PerPhysicsStep: what the loop itself costs, and that it allocates nothing.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace {

class Spinner : public engine::Component {
 public:
  void PerPhysicsStep() override { angle_ += rate_ * engine::Time::DeltaTime(); }
  float angle_ = 0;
  float rate_ = 90;
};

void BuildScene(engine::Runtime& runtime, int count) {
  engine::Scene& scene = runtime.ActiveScene();
  for (int i = 0; i < count; ++i) scene.CreateObject("spinner")->AddComponent<Spinner>();
  runtime.Frame(engine::Time::FixedDeltaTime());  // starts them
}

void Loop_Frame(benchmark::State& state) {
  engine::Runtime runtime;
  BuildScene(runtime, static_cast<int>(state.range(0)));
  const double step = engine::Time::FixedDeltaTime();
  bench::AllocationScope allocations;
  for (auto _ : state) runtime.Frame(step);  // one physics step per frame
  allocations.Report(state);
}

void Loop_PhysicsStep(benchmark::State& state) {
  engine::Runtime runtime;
  BuildScene(runtime, static_cast<int>(state.range(0)));
  const double step = engine::Time::FixedDeltaTime();
  // Frames of 8 steps each; the time is per frame of 8 steps, the allocations per step.
  runtime.SetMaxStepsPerFrame(8);
  bench::AllocationScope allocations;
  for (auto _ : state) runtime.Frame(step * 8);
  allocations.Report(state, 8);  // first: setting counters allocates
  state.SetItemsProcessed(state.iterations() * 8);
}

}  // namespace

BENCHMARK(Loop_Frame)->Name("Loop/Frame")->Arg(2000);
BENCHMARK(Loop_PhysicsStep)->Name("Loop/PhysicsStep")->Arg(2000);
