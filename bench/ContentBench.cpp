// Loading a generated scene of 2,000 objects with 5 components each, from JSON text to a running
// scene (every OnCreate done): from text in memory, and from a file through the asset store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/assets/ContentJson.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace {

// Five kinds of component with the field mix of gameplay code: numbers, vectors, a curve, a
// reference to another object of the file.
class BenchBody : public engine::Component {
 public:
  float mass = 1;
  engine::Vector3 centerOfMass;
  bool kinematic = false;
  // The strings here are the keys GenerateScene writes under "fields", so a renamed field has to
  // change in both places. The same holds for the other four types.
  static void Describe(engine::TypeBuilder<BenchBody>& t) {
    t.Field("mass", &BenchBody::mass).Field("centerOfMass", &BenchBody::centerOfMass);
    t.Field("kinematic", &BenchBody::kinematic);
  }
};

class BenchShape : public engine::Component {
 public:
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 center;
  float friction = 0.6f;
  static void Describe(engine::TypeBuilder<BenchShape>& t) {
    t.Field("size", &BenchShape::size)
        .Field("center", &BenchShape::center)
        .Field("friction", &BenchShape::friction);
  }
};

class BenchLight : public engine::Component {
 public:
  engine::Color color = engine::Color::White();
  float intensity = 1;
  float range = 10;
  static void Describe(engine::TypeBuilder<BenchLight>& t) {
    t.Field("color", &BenchLight::color)
        .Field("intensity", &BenchLight::intensity)
        .Field("range", &BenchLight::range);
  }
};

class BenchTuning : public engine::Component {
 public:
  // The curve and the vector have a length set by the file, unlike the fixed-size fields of
  // BenchBody, BenchShape and BenchLight.
  engine::AnimationCurve response;
  std::vector<float> ratios;
  std::string label;
  static void Describe(engine::TypeBuilder<BenchTuning>& t) {
    t.Field("response", &BenchTuning::response)
        .Field("ratios", &BenchTuning::ratios)
        .Field("label", &BenchTuning::label);
  }
};

class BenchLink : public engine::Component {
 public:
  // Both references are written in the scene as {"ref": id}: this one names an object's id, the
  // next one a component's id.
  engine::Ref<engine::SceneObject> target;
  engine::Ref<BenchBody> body;
  int priority = 0;
  // The only lifecycle override among the five types. The count is static and never reset, so it
  // runs on across scenes and benchmarks.
  void OnCreate() override { ++created; }
  static inline int created = 0;
  static void Describe(engine::TypeBuilder<BenchLink>& t) {
    t.Field("target", &BenchLink::target)
        .Field("body", &BenchLink::body)
        .Field("priority", &BenchLink::priority);
  }
};

void Register() {
  auto& types = engine::TypeRegistry::Global();
  // The names must equal the "type" strings in the generated scene. Both benchmarks call Register
  // on each run, so the same names reach the global registry repeatedly.
  types.AddComponent<BenchBody>("BenchBody");
  types.AddComponent<BenchShape>("BenchShape");
  types.AddComponent<BenchLight>("BenchLight");
  types.AddComponent<BenchTuning>("BenchTuning");
  types.AddComponent<BenchLink>("BenchLink");
}

// Groups of one root and four children; each link points at its group's root and body.
std::string GenerateScene(int objects) {
  using engine::Json;
  Json roots = Json::array();
  // Objects and components draw from one sequence, so an id is unique in the whole file. A group
  // uses six: the first has root 1 and bodies 2 to 6, the second root 7 and bodies 8 to 12.
  int id = 0;
  // Whole groups only, so a count that is not a multiple of 5 rounds up: 7 gives 10 objects.
  for (int made = 0; made < objects; made += 5) {
    const int rootId = ++id;
    auto object = [&](int n, int bodyId) {
      Json components = Json::array();
      components.push_back(
          {{"type", "BenchBody"},
           {"id", bodyId},
           {"fields", {{"mass", 1200.5 + n}, {"centerOfMass", {0, -0.25, 0.1}}, {"kinematic", n % 2 == 0}}}});
      // No id from here on, because links refer only to bodies and roots.
      components.push_back(
          {{"type", "BenchShape"},
           {"fields", {{"size", {1.8, 1.2, 4.3}}, {"center", {0, 0.6, 0}}, {"friction", 0.8}}}});
      components.push_back({{"type", "BenchLight"},
                            {"fields", {{"color", {1, 0.9, 0.7, 1}}, {"intensity", 2.5}, {"range", 12}}}});
      components.push_back({{"type", "BenchTuning"},
                            {"fields",
                             {{"response", Json::array({{{"time", 0}, {"value", 0}},
                                                        {{"time", 1}, {"value", 1}, {"inTangent", 2}}})},
                              {"ratios", {3.5, 2.1, 1.4, 1.0, 0.8}},
                              {"label", "part " + std::to_string(n)}}}});
      // The body reference is to the BenchBody of this same object, while the target is the root
      // shared by all five.
      components.push_back(
          {{"type", "BenchLink"},
           {"fields", {{"target", {{"ref", rootId}}}, {"body", {{"ref", bodyId}}}, {"priority", n}}}});
      // The turn wraps at a full circle: object 725 gets 5 degrees.
      return Json{{"name", "Object " + std::to_string(n)},
                  {"position", {n * 0.5, 0, n * 0.25}},
                  {"rotation", {0, n % 360, 0}},
                  {"components", std::move(components)}};
    };
    Json root = object(made, ++id);
    // Only roots carry an object id, since no link targets a child.
    root["id"] = rootId;
    Json children = Json::array();
    // Children continue the root's numbering: the group starting at 5 has root 5 and children 6 to
    // 9.
    for (int c = 1; c < 5; ++c) children.push_back(object(made + c, ++id));
    root["children"] = std::move(children);
    roots.push_back(std::move(root));
  }
  return engine::DumpJson(Json{{"format", 1}, {"objects", std::move(roots)}});
}

void Report(benchmark::State& state, size_t bytes) {
  // Widened to 64 bits before multiplying. The iteration count is final only after the loop, so
  // call this afterwards.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void Content_LoadScene(benchmark::State& state) {
  Register();
  const std::string text = GenerateScene(static_cast<int>(state.range(0)));
  // Declared before the runtime, so it is destroyed after it. The loop ignores what LoadText
  // returns, and failures show up through the error count checked at the end.
  engine::LogCapture log;
  engine::Runtime runtime;
  engine::MemoryAssetStore store;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    engine::Scene& scene = runtime.CreateScene("Bench");
    engine::SceneBuilder::LoadText(scene, "bench.json", text, &store);
    // Unloading stays off the clock but happens every iteration, so loaded scenes don't pile up.
    state.PauseTiming();
    runtime.UnloadScene(scene);
    state.ResumeTiming();
  }
  // Comes before Report because setting counters allocates.
  allocations.Report(state);
  Report(state, text.size());
  if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
}

void Content_LoadSceneFile(benchmark::State& state) {
  Register();
  const std::string text = GenerateScene(static_cast<int>(state.range(0)));
  // The process id keeps simultaneous runs out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("zavrin-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "scenes");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // loading starts. Binary mode keeps its size equal to text.size().
  std::ofstream(folder / "scenes" / "Bench.json", std::ios::binary) << text;
  {
    // This block ends the store and the runtime before their folder is deleted.
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::FileAssetStore store(folder.string());
    for (auto _ : state) {
      engine::Scene& scene = runtime.CreateScene("Bench");
      engine::SceneBuilder::LoadFile(scene, store, "scenes/Bench.json");
      state.PauseTiming();
      runtime.UnloadScene(scene);
      state.ResumeTiming();
    }
    Report(state, text.size());
    if (log.ErrorCount() > 0) state.SkipWithError(log.Records().front().message.c_str());
  }
  // Also reached after a logged error, because SkipWithError does not return from the function.
  std::filesystem::remove_all(folder);
}

}  // namespace

// 2,000 objects make 400 groups and 10,000 components.
BENCHMARK(Content_LoadScene)->Name("Content/LoadScene")->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Content_LoadSceneFile)->Name("Content/LoadSceneFile")->Arg(2000)->Unit(benchmark::kMillisecond);
