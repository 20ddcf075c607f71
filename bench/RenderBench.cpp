// The CPU side of rendering: building and submitting a frame of 100 cars in view (scene walk,
// culling, light picking, sorting, batching, instance data, shadow casters) with the headless
// backend, which does everything the GL backend does short of calling the driver; and the cost of
// sending a deformed 20,000-vertex mesh each frame (packing, and the GL upload when a GL context can
// be made here). Each reports its heap allocations per frame ("allocs"); steady state is 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/assets/QualitySettings.h"
#include "engine/core/AssetStore.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"

namespace {

// A car of ten parts in four materials (paint, glass, rubber, chrome) with two headlights; every car
// shares the part meshes unless `ownBody` gives each its own body copy (as crash damage does).
struct CarKit {
  engine::MemoryAssetStore assets;
  std::vector<engine::Mesh*> parts;
  engine::Material* paint;
  engine::Material* glass;
  engine::Material* rubber;
  engine::Material* chrome;

  CarKit() {
    parts.push_back(assets.Add("body", engine::PrimitiveMeshes::Box({1.8f, 0.8f, 4.2f})));
    parts.push_back(assets.Add("cabin", engine::PrimitiveMeshes::Box({1.6f, 0.6f, 2.0f})));
    parts.push_back(assets.Add("wheel", engine::PrimitiveMeshes::Sphere(0.35f, 16, 8)));
    parts.push_back(assets.Add("window", engine::PrimitiveMeshes::Quad(1.4f, 0.5f)));
    parts.push_back(assets.Add("bumper", engine::PrimitiveMeshes::Box({1.8f, 0.3f, 0.2f})));
    auto material = [this](const char* name, bool transparent) {
      auto m = std::make_unique<engine::Material>();
      m->transparent = transparent;
      return assets.Add(name, std::move(m));
    };
    paint = material("paint", false);
    glass = material("glass", true);
    rubber = material("rubber", false);
    chrome = material("chrome", false);
  }

  void Part(engine::Scene& scene, engine::SceneObject* car, engine::Mesh* mesh, engine::Material* m,
            engine::Vector3 at) {
    engine::SceneObject* o = scene.CreateObject("part", car);
    o->SetLocalPosition(at);
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    o->AddComponent<engine::MeshRenderer>()->SetMaterial(m);
  }

  void Car(engine::Scene& scene, engine::Vector3 position, bool ownBody) {
    engine::SceneObject* car = scene.CreateObject("car");
    car->SetPosition(position);
    Part(scene, car, parts[0], paint, {0, 0.6f, 0});
    Part(scene, car, parts[1], paint, {0, 1.3f, -0.3f});
    for (float x : {-0.8f, 0.8f})
      for (float z : {-1.4f, 1.4f}) Part(scene, car, parts[2], rubber, {x, 0.35f, z});
    Part(scene, car, parts[3], glass, {0, 1.3f, 0.72f});
    Part(scene, car, parts[3], glass, {0, 1.3f, -1.32f});
    Part(scene, car, parts[4], chrome, {0, 0.4f, 2.15f});
    Part(scene, car, parts[4], chrome, {0, 0.4f, -2.15f});
    if (ownBody) car->Child(0)->GetComponent<engine::MeshFilter>()->GetMesh();
    for (float x : {-0.6f, 0.6f}) {
      engine::SceneObject* l = scene.CreateObject("headlight", car);
      l->SetLocalPosition({x, 0.6f, 2.2f});
      engine::Light* light = l->AddComponent<engine::Light>();
      light->type = engine::LightType::Spot;
      light->range = 25.0f;
    }
  }
};

void BuildTraffic(engine::Runtime& runtime, CarKit& kit, int cars, bool ownBody) {
  engine::Scene& scene = runtime.ActiveScene();
  runtime.BeginConstruction();
  for (int i = 0; i < cars; ++i)
    kit.Car(scene, {static_cast<float>(i % 10) * 6.0f - 27.0f, 0.0f, static_cast<float>(i / 10) * 8.0f},
            ownBody);
  engine::SceneObject* sun = scene.CreateObject("sun");
  sun->SetRotation(engine::Quaternion::Euler(50, 30, 0));
  sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
  engine::SceneObject* cam = scene.CreateObject("camera");
  cam->SetTag("MainCamera");
  const engine::Vector3 eye{0, 40, -40};
  cam->SetPositionAndRotation(eye, engine::Quaternion::LookRotation(engine::Vector3{0, 0, 36} - eye));
  cam->AddComponent<engine::Camera>();
  runtime.EndConstruction();
}

void SceneSubmit(benchmark::State& state, bool ownBody) {
  engine::QualitySettings::UseBuiltIn();  // High: 4x MSAA, 2048 shadow map, shadows on
  engine::Runtime runtime;
  CarKit kit;
  engine::ScopedAssetStore scope(kit.assets);
  engine::HeadlessRenderer renderer(1280, 720);
  BuildTraffic(runtime, kit, static_cast<int>(state.range(0)), ownBody);
  runtime.Frame(0.02);                            // starts everything
  for (int i = 0; i < 3; ++i) renderer.Render();  // buffers reach their steady size
  bench::AllocationScope allocations;
  for (auto _ : state) renderer.Render();
  allocations.Report(state);
  const engine::RenderStats& s = renderer.Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
  state.counters["visible"] = s.visibleRenderers;
}

// Woods beside a road: `count` trees of one two-part mesh (trunk and crown, two materials) in rows,
// none opting in to anything. Repeated objects are drawn instanced, so the draw calls stay at one per
// part and pass however many trees there are.
void Render_RepeatedObjects(benchmark::State& state) {
  engine::QualitySettings::UseBuiltIn();
  engine::Runtime runtime;
  engine::MemoryAssetStore assets;
  engine::ScopedAssetStore scope(assets);
  auto tree = engine::PrimitiveMeshes::Box({0.4f, 2.4f, 0.4f});
  {
    // A second sub-mesh, the crown, drawn with a material of its own.
    auto crown = engine::PrimitiveMeshes::Sphere(1.8f, 10, 6);
    std::vector<engine::Vector3> v = tree->Vertices();
    std::vector<uint32_t> trunk = tree->Triangles(0), top;
    const uint32_t base = static_cast<uint32_t>(v.size());
    for (const engine::Vector3& p : crown->Vertices()) v.push_back(p + engine::Vector3{0, 3.0f, 0});
    for (uint32_t i : crown->Triangles(0)) top.push_back(base + i);
    tree->SetVertices(v);
    tree->SetSubMeshCount(2);
    tree->SetTriangles(trunk, 0);
    tree->SetTriangles(top, 1);
    tree->RecalculateNormals();
    tree->RecalculateBounds();
  }
  engine::Mesh* mesh = assets.Add("tree", std::move(tree));
  engine::Material* bark = assets.Add("bark", std::make_unique<engine::Material>());
  engine::Material* leaves = assets.Add("leaves", std::make_unique<engine::Material>());
  engine::HeadlessRenderer renderer(1280, 720);
  engine::Scene& scene = runtime.ActiveScene();
  runtime.BeginConstruction();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* o = scene.CreateObject("tree");
    o->SetPosition(
        {static_cast<float>(i % 50) * 6.0f - 150.0f, 0, static_cast<float>(i / 50) * 7.0f + 10.0f});
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    engine::MeshRenderer* r = o->AddComponent<engine::MeshRenderer>();
    r->materials = {engine::Ref<engine::Material>(bark), engine::Ref<engine::Material>(leaves)};
  }
  engine::SceneObject* sun = scene.CreateObject("sun");
  sun->SetRotation(engine::Quaternion::Euler(50, 30, 0));
  sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
  engine::SceneObject* cam = scene.CreateObject("camera");
  cam->SetTag("MainCamera");
  const engine::Vector3 eye{0, 30, -60};
  cam->SetPositionAndRotation(eye, engine::Quaternion::LookRotation(engine::Vector3{0, 0, 80} - eye));
  cam->AddComponent<engine::Camera>()->farClip = 2000;
  runtime.EndConstruction();
  runtime.Frame(0.02);
  for (int i = 0; i < 3; ++i) renderer.Render();
  bench::AllocationScope allocations;
  for (auto _ : state) renderer.Render();
  allocations.Report(state);
  const engine::RenderStats& s = renderer.Stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
  state.counters["visible"] = s.visibleRenderers;
}

void Render_SceneSubmit(benchmark::State& state) { SceneSubmit(state, false); }
void Render_SceneSubmitOwnBodies(benchmark::State& state) { SceneSubmit(state, true); }

// A 200 x 100 vertex sheet, the size of a detailed car body.
std::unique_ptr<engine::Mesh> Sheet(int columns, int rows) {
  auto mesh = std::make_unique<engine::Mesh>();
  std::vector<engine::Vector3> v;
  std::vector<uint32_t> t;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) v.push_back({c * 0.02f, 0.0f, r * 0.02f});
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const uint32_t a = static_cast<uint32_t>(r * columns + c), b = a + 1,
                     d = a + static_cast<uint32_t>(columns);
      t.insert(t.end(), {d, a, b, d, b, d + 1});
    }
  mesh->SetVertices(v);
  mesh->SetTriangles(std::move(t));
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// Dents the sheet a little differently each frame (same-size writes reuse the storage).
void Deform(engine::Mesh& mesh, std::vector<engine::Vector3>& scratch, int frame) {
  scratch = mesh.Vertices();
  for (size_t i = 0; i < scratch.size(); i += 7) scratch[i].y = 0.001f * static_cast<float>((frame + i) % 13);
  mesh.SetVertices(scratch);
}

void Render_MeshUpload(benchmark::State& state) {
  auto mesh = Sheet(200, static_cast<int>(state.range(0)) / 200);
  std::vector<engine::Vector3> scratch;
  std::vector<float> packed;
  Deform(*mesh, scratch, 0);
  engine::MeshPacking::PackVertices(*mesh, packed);
  int frame = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    Deform(*mesh, scratch, ++frame);
    engine::MeshPacking::PackVertices(*mesh, packed);
    benchmark::DoNotOptimize(packed.data());
  }
  allocations.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(packed.size() * sizeof(float)));
}

// The same with the driver's upload, on a hidden window's GL context (Mesa's software GL here).
void Render_MeshUploadGL(benchmark::State& state) {
  engine::WindowOptions options;
  options.hidden = true;
  options.width = 64;
  options.height = 64;
  std::string error;
  auto window = engine::Window::Create(options, error);
  if (!window) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  auto renderer = engine::GLRenderer::Create(*window, error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto mesh = Sheet(200, static_cast<int>(state.range(0)) / 200);
  std::vector<engine::Vector3> scratch;
  Deform(*mesh, scratch, 0);
  renderer->UploadMesh(*mesh);
  int frame = 0;
  bench::AllocationScope allocations;
  for (auto _ : state) {
    Deform(*mesh, scratch, ++frame);
    benchmark::DoNotOptimize(renderer->UploadMesh(*mesh));
  }
  allocations.Report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mesh->VertexCount() * 8 * sizeof(float)));
  renderer.reset();
}

}  // namespace

BENCHMARK(Render_SceneSubmit)->Name("Render/SceneSubmit")->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(Render_SceneSubmitOwnBodies)
    ->Name("Render/SceneSubmitOwnBodies")
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Render_RepeatedObjects)->Name("Render/RepeatedObjects")->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Render_MeshUpload)->Name("Render/MeshUpload")->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Render_MeshUploadGL)->Name("Render/MeshUploadGL")->Arg(20000)->Unit(benchmark::kMicrosecond);
