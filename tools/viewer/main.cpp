// The content viewer: renders car, bike and trailer templates and whole track scenes to PNGs in a
// real GL window (Xvfb works), and lays them out on one contact sheet.
//   zavrin-viewer --out shots templates/cars/Saloon.json scenes/RaceTrack.json
//   zavrin-viewer --out shots --sheet sheet.png <items...>
// A template stands on a concrete floor in the sun and is shot from its front left after it settled;
// a scene is shot from high above with its own cameras switched off.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/AssetPaths.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "viewer/ContactSheet.h"
#include "viewer/ViewFraming.h"

namespace {

constexpr float kFieldOfView = 40;

// Matches only at the very start of the path, so an item with anything before "scenes/" is handled
// as a template.
bool IsScene(const std::string& item) { return item.rfind("scenes/", 0) == 0; }

// Extents are half sizes, so the footprint (2x) * (2z) comes to 4 * x * z. Height plays no part.
float GroundArea(const engine::Bounds& b) { return 4 * b.extents.x * b.extents.z; }

// What the picture should show: every renderer (under `under`, when given), except a ground plane
// that dwarfs everything else, so a track is framed by its roads and buildings, not by its horizon.
engine::Bounds RenderedBounds(engine::Runtime& runtime, engine::SceneObject* under = nullptr) {
  std::vector<engine::MeshRenderer*> renderers;
  runtime.FindObjectsOfType(renderers);
  std::vector<engine::Bounds> all;
  for (engine::MeshRenderer* r : renderers)
    if (!under || r->Owner().IsSelfOrDescendantOf(*under)) all.push_back(r->Bounds());
  // With no renderer to measure, the caller gets a default box.
  if (all.empty()) return {};
  size_t largest = 0;
  for (size_t i = 1; i < all.size(); ++i)
    if (GroundArea(all[i]) > GroundArea(all[largest])) largest = i;
  // Joins the boxes, with or without the largest one, and also tells whether any box went in. The
  // flag is false when the largest was the only one.
  auto unite = [&](bool skipLargest) {
    engine::Bounds bounds;
    bool any = false;
    for (size_t i = 0; i < all.size(); ++i) {
      if (skipLargest && i == largest) continue;
      if (any)
        bounds.Encapsulate(all[i]);
      else
        bounds = all[i];
      any = true;
    }
    return std::pair{bounds, any};
  };
  const auto [rest, any] = unite(true);
  // The largest is dropped only when its footprint is over four times that of all the others
  // joined. With the rest covering 400 x 300 (120,000), a 1000 x 1000 ground (1,000,000) goes, as
  // it exceeds 480,000, while a 600 x 600 one (360,000) stays. A lone renderer is kept.
  if (any && GroundArea(all[largest]) > 4 * GroundArea(rest)) return rest;
  return unite(false).first;
}

// Call this after the framing pose has been worked out and, for a scene, after its own cameras
// have been switched off, so that this one is not caught by that loop.
void AddCamera(engine::Scene& scene, const viewer::CameraPose& pose) {
  engine::SceneObject* o = scene.CreateObject("Viewer Camera");
  o->SetTag("MainCamera");
  o->SetPositionAndRotation(pose.position, pose.rotation);
  engine::Camera* camera = o->AddComponent<engine::Camera>();
  // Must be the angle the pose was computed for: the camera's distance was chosen to fit the
  // subject into exactly this field of view.
  camera->fieldOfView = kFieldOfView;
  camera->farClip = pose.farClip;
  camera->nearClip = 0.1f;
  // No haze: an overview of a whole track is farther off than anyone drives, and would fade out.
  camera->fogDensity = 0;
}

// The template on a floor under a sun; false (logged) when it does not load.
bool BuildModelShot(engine::Runtime& runtime, engine::AssetStore& store, const std::string& item,
                    float aspect, engine::MemoryAssetStore& memory) {
  engine::Template* tpl = store.Load<engine::Template>(item);
  // Leaves before construction begins, so a failed load never leaves a Begin without its End.
  if (!tpl) return false;
  engine::Scene& scene = runtime.ActiveScene();
  runtime.BeginConstruction();
  engine::SceneObject* floor = scene.CreateObject("Floor");
  engine::AssetStore& generated = memory;
  engine::Mesh* floorMesh = generated.Load<engine::Mesh>("viewer/floor.mesh");
  // The mesh is made for the first template and found again in the memory store for later ones.
  // That store belongs to main and outlives each item's runtime.
  if (!floorMesh) floorMesh = memory.Add("viewer/floor.mesh", engine::PrimitiveMeshes::Plane(80, 80, 8));
  floor->AddComponent<engine::MeshFilter>()->SetSharedMesh(floorMesh);
  floor->AddComponent<engine::MeshRenderer>()->SetMaterial(
      store.Load<engine::Material>("materials/Concrete.json"));
  engine::BoxCollider* ground = floor->AddComponent<engine::BoxCollider>();
  ground->size = {80, 1, 80};
  // A box 1 thick centred at -0.5 has its top face at height 0. The model is placed 0.05 above
  // that and drops onto it.
  ground->center = {0, -0.5f, 0};
  engine::SceneObject* sun = scene.CreateObject("Sun");
  sun->SetRotation(engine::Quaternion::Euler(48, -35, 0));
  engine::Light* light = sun->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  light->intensity = 1.1f;
  engine::SceneObject* model =
      engine::Instantiate(*tpl, engine::Vector3{0, 0.05f, 0}, engine::Quaternion::Identity());
  runtime.EndConstruction();
  if (!model) return false;
  // Settle on the floor (suspension, wheels) before framing.
  for (int i = 0; i < 90; ++i) runtime.Frame(1.0 / 60.0);
  // Only renderers under the model count, which keeps the 80 x 80 floor out of the framing.
  AddCamera(scene, viewer::FrameModel(RenderedBounds(runtime, model), kFieldOfView, aspect));
  return true;
}

// Loads the scene text, marks the level loaded, runs one frame, then swaps the scene's cameras for
// the viewer's. Returns false if the text cannot be read or the scene cannot be built from it, and
// main counts that as a failure.
bool BuildSceneShot(engine::Runtime& runtime, engine::FileAssetStore& store, const std::string& item,
                    float aspect) {
  std::string text, error;
  if (!store.ReadText(item, text, error)) {
    engine::log::Error("zavrin-viewer: {}: {}", item, error);
    return false;
  }
  if (!engine::SceneBuilder::LoadText(runtime.ActiveScene(), item, text, &store)) return false;
  runtime.MarkLevelLoaded();
  runtime.Frame(1.0 / 60.0);
  std::vector<engine::Camera*> cameras;
  runtime.FindObjectsOfType(cameras);
  // This deactivates the whole object that carries the camera, not just the camera component.
  for (engine::Camera* c : cameras) c->Owner().SetActive(false);
  AddCamera(runtime.ActiveScene(), viewer::FrameTrack(RenderedBounds(runtime), kFieldOfView, aspect));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Zavrin content viewer"};
  std::vector<std::string> items;
  std::string out = ".", sheet, assetsRoot = engine::AssetPaths::DefaultRoot();
  int width = 960, height = 600, columns = 4, shrink = 2;
  app.add_option("items", items, "Templates and scenes, as paths in the assets folder")->required();
  app.add_option("--out", out, "Folder for one PNG per item");
  app.add_option("--sheet", sheet, "Also lay all shots out on this contact sheet PNG");
  // The positive checks matter further on: ComposeSheet returns an empty sheet for columns or
  // shrink below 1, and the height divides the width for the aspect.
  app.add_option("--columns", columns, "Contact sheet columns")->check(CLI::PositiveNumber);
  app.add_option("--shrink", shrink, "Contact sheet scale-down factor")->check(CLI::PositiveNumber);
  app.add_option("--width", width, "Shot width")->check(CLI::PositiveNumber);
  app.add_option("--height", height, "Shot height")->check(CLI::PositiveNumber);
  app.add_option("--assets", assetsRoot, "The assets folder");
  CLI11_PARSE(app, argc, argv);

  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  // With an error code passed in, a file system error does not throw here; a folder that already
  // exists is no error.
  std::error_code ec;
  std::filesystem::create_directories(out, ec);

  engine::WindowOptions options;
  options.width = width;
  options.height = height;
  options.vsync = false;
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Create(options, error);
  if (!window) {
    engine::log::Error("zavrin-viewer: {}", error);
    return 1;
  }
  std::unique_ptr<engine::GLRenderer> renderer = engine::GLRenderer::Create(*window, error);
  if (!renderer) {
    engine::log::Error("zavrin-viewer: {}", error);
    return 1;
  }
  engine::FileAssetStore files(assetsRoot);
  engine::MemoryAssetStore memory;
  engine::ScopedAssetStore assetScope(files);
  // Both sides are cast because integer division would turn 960 / 600 into 1 instead of 1.6.
  const float aspect = static_cast<float>(width) / static_cast<float>(height);

  int failures = 0;
  std::vector<std::string> shots;
  for (const std::string& item : items) {
    // The shot is named after the item's file name without folder or extension:
    // templates/cars/Saloon.json becomes Saloon.png in the output folder.
    const std::string shot =
        (std::filesystem::path(out) / (std::filesystem::path(item).stem().string() + ".png")).string();
    bool ok = false;
    {
      // Each item gets a fresh runtime, so nothing from one shot shows up in the next. The window
      // is given a plain pointer to it, which must be cleared before this block ends and the
      // runtime is destroyed.
      engine::Runtime runtime;
      window->SetRuntime(&runtime);
      ok = IsScene(item) ? BuildSceneShot(runtime, files, item, aspect)
                         : BuildModelShot(runtime, files, item, aspect, memory);
      if (ok) {
        // The runtime gets a plain pointer as well; the renderer stays owned by main and is reused
        // for every item.
        runtime.AddSystem(renderer.get());  // only the framed frames are drawn
        for (int i = 0; i < 3; ++i) {
          runtime.Frame(1.0 / 60.0);
          window->SwapBuffers();
        }
        ok = renderer->Screenshot(shot);
      }
      window->SetRuntime(nullptr);
    }
    // A failed item is logged and counted but does not stop the run, and it stays off the contact
    // sheet because its path is not added to the shots.
    if (!ok) {
      engine::log::Error("zavrin-viewer: {} could not be shot", item);
      ++failures;
      continue;
    }
    fmt::print("{} -> {}\n", item, shot);
    shots.push_back(shot);
  }
  // The sheet is built from the PNGs just written, read back from disk, so it needs at least one
  // successful shot.
  if (!sheet.empty() && !shots.empty()) {
    std::vector<viewer::Picture> pictures(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      engine::LoadResult<viewer::Picture> picture = viewer::ReadPicture(shots[i]);
      if (picture) {
        pictures[i] = std::move(picture.Value());
      } else {
        engine::log::Error("zavrin-viewer: {}: {}", shots[i], picture.Error());
        // A shot that cannot be read back keeps a default picture in its slot and makes the exit
        // status 1.
        ++failures;
      }
    }
    if (!viewer::WritePicture(viewer::ComposeSheet(pictures, columns, shrink, nullptr), sheet)) {
      engine::log::Error("zavrin-viewer: cannot write {}", sheet);
      ++failures;
    } else {
      fmt::print("contact sheet -> {}\n", sheet);
    }
  }
  renderer.reset();  // GL objects go while the context exists
  // The status is 0 only if every shot and any requested sheet work succeeded; pictures written
  // before or after a failure stay on disk.
  return failures == 0 ? 0 : 1;
}
