/*
 * Turns a scene name into live objects in the runtime's active scene, with their meshes and
 * materials registered in the asset store. Build picks a builder by name and hands it a Kit, whose
 * helpers create objects with their components already attached. Changes after construction come
 * from callbacks, run by a FrameAction on a given frame or by a button click; they hold Ref
 * handles because they run after the builder has returned.
 */
#include "engine/testscenes/TestScenes.h"

#include <functional>

#include "engine/core/AssetStore.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Runs an action in the PerFrame of one frame number: how the e2e scenes change something between
// two rendered frames.
class FrameAction : public Component {
 public:
  uint64_t frame = 0;
  std::function<void()> action;
  void PerFrame() override {
    // Equality means the action runs on that frame number alone; a component whose first PerFrame
    // comes later never runs it. The second test matters because calling an empty std::function
    // throws.
    if (Time::FrameCount() == frame && action) action();
  }
};

// Holds plain references, so it must not outlive the scene or the store; the callbacks built below
// capture Refs, not the Kit.
struct Kit {
  Scene& scene;
  MemoryAssetStore& assets;

  // The store takes ownership and the returned pointer is only borrowed. The name "red" gives the
  // key "builtin/red.material"; the suffix keeps it apart from a mesh of the same name, as with
  // "ground" in BuildYard.
  Material* MakeMaterial(const char* name, Color base, Color emission = Color::Black()) {
    auto m = std::make_unique<Material>();
    m->baseColor = base;
    m->emission = emission;
    m->SetName(name);
    return assets.Add(std::string("builtin/") + name + ".material", std::move(m));
  }
  Mesh* AddMesh(const char* name, std::unique_ptr<Mesh> mesh) {
    return assets.Add(std::string("builtin/") + name + ".mesh", std::move(mesh));
  }
  // The mesh is attached as shared, so one can serve several objects: BuildE2e gives "small-box"
  // to three. Reshaping a single object has to go through GetMesh, as BuildDeform does.
  SceneObject* Object(const char* name, Mesh* mesh, Material* material, Vector3 position) {
    SceneObject* o = scene.CreateObject(name);
    o->SetPosition(position);
    o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    o->AddComponent<MeshRenderer>()->SetMaterial(material);
    return o;
  }
  // The view direction is target minus eye, so the two points must differ. From (0, 2, -6) to (0,
  // 1, 0) it is (0, -1, 6), forward and slightly down.
  Camera* MainCamera(Vector3 eye, Vector3 target) {
    SceneObject* o = scene.CreateObject("Main Camera");
    o->SetTag("MainCamera");
    o->SetPositionAndRotation(eye, Quaternion::LookRotation(target - eye));
    return o->AddComponent<Camera>();
  }
  Light* AddLight(const char* name, LightType type, Vector3 position, Quaternion rotation, Color color,
                  float intensity) {
    SceneObject* o = scene.CreateObject(name);
    o->SetPositionAndRotation(position, rotation);
    Light* l = o->AddComponent<Light>();
    l->type = type;
    l->color = color;
    l->intensity = intensity;
    return l;
  }
};

// Ground, red box, sun from behind the camera's left, a spot light pooling on the ground to the right.
void BuildYard(Kit& k, float sunIntensity, Vector3 eye) {
  Mesh* ground = k.AddMesh("ground", PrimitiveMeshes::Plane(60.0f, 60.0f));
  Mesh* box = k.AddMesh("box", PrimitiveMeshes::Box({2.0f, 2.0f, 2.0f}));
  k.Object("Ground", ground, k.MakeMaterial("ground", {0.42f, 0.45f, 0.38f, 1.0f}), Vector3::Zero());
  k.Object("Red Box", box, k.MakeMaterial("red", {0.85f, 0.06f, 0.05f, 1.0f}), {0.0f, 1.0f, 0.0f});
  k.AddLight("Sun", LightType::Directional, {0.0f, 10.0f, 0.0f}, Quaternion::Euler(50.0f, 30.0f, 0.0f),
             {1.0f, 0.96f, 0.9f, 1.0f}, sunIntensity);
  Light* spot = k.AddLight("Spot Light", LightType::Spot, {3.5f, 5.0f, 0.0f},
                           Quaternion::Euler(90.0f, 0.0f, 0.0f), {1.0f, 0.95f, 0.8f, 1.0f}, 4.0f);
  spot->range = 12.0f;
  spot->spotAngle = 50.0f;
  k.MainCamera(eye, {0.0f, 1.0f, 0.0f});
}

void BuildE2e(Kit& k) {
  BuildYard(k, 0.5f, {0.0f, 2.0f, -6.0f});  // the e2e checks know where things land from here
  Mesh* small = k.AddMesh("small-box", PrimitiveMeshes::Box({0.8f, 0.8f, 0.8f}));
  SceneObject* lamp =
      k.Object("Lamp", small, k.MakeMaterial("lamp", {0.12f, 0.12f, 0.12f, 1.0f}), {-3.0f, 2.5f, 1.0f});
  Material* white = k.MakeMaterial("white", {0.9f, 0.9f, 0.9f, 1.0f});
  // Half of the 0.8 height as y makes Front stand on the ground. The camera is at z -6 looking
  // towards positive z, so Front at z -2 is ahead of it and Behind at z -12 is 6 units at its
  // back.
  k.Object("Front", small, white, {-1.8f, 0.4f, -2.0f});
  k.Object("Behind", small, white, {0.0f, 1.0f, -12.0f});
  SceneObject* sign = k.scene.CreateObject("Sign");
  sign->SetPosition({2.5f, 3.6f, 0.0f});
  WorldText* text = sign->AddComponent<WorldText>();
  text->text = "ZAVRIN";
  text->size = 0.8f;
  text->color = Color::Black();
  FrameAction* a = k.scene.CreateObject("Switch")->AddComponent<FrameAction>();
  a->frame = TestScenes::kSwitchFrame;
  // The action runs frames later, when the lamp may be gone, so it keeps a Ref and tests the
  // result of Get instead of holding a raw pointer.
  Ref<MeshRenderer> r = lamp->GetComponent<MeshRenderer>();
  a->action = [r] {
    if (MeshRenderer* m = r.Get()) m->SetEmissionOverride({1.0f, 0.8f, 0.15f, 1.0f});
  };
}

void BuildDeform(Kit& k) {
  Mesh* quad = k.AddMesh("bar", PrimitiveMeshes::Quad(0.6f, 2.0f));
  // Pure emission: the colour on screen does not depend on any light.
  SceneObject* bar =
      k.Object("Bar", quad, k.MakeMaterial("glow", Color::Black(), Color::White()), Vector3::Zero());
  Camera* cam = k.MainCamera({0.0f, 0.0f, -5.0f}, Vector3::Zero());
  cam->clear = CameraClear::SolidColor;
  cam->backgroundColor = Color::Black();
  FrameAction* a = k.scene.CreateObject("Deform")->AddComponent<FrameAction>();
  a->frame = TestScenes::kSwitchFrame;
  Ref<MeshFilter> filter = bar->GetComponent<MeshFilter>();
  a->action = [filter] {
    MeshFilter* f = filter.Get();
    Mesh* mesh = f ? f->GetMesh() : nullptr;  // this object's own copy
    if (!mesh) return;
    std::vector<Vector3> v = mesh->Vertices();
    // Every vertex moves: x from [-0.3, 0.3] to [-3, -0.8], so the bar leaves the middle for the left.
    for (Vector3& p : v) p.x = p.x < 0.0f ? -3.0f : -0.8f;
    mesh->SetVertices(v);
    // The old bounds cover x from -0.3 to 0.3 and would miss the moved bar entirely, so they have
    // to be recomputed after SetVertices for culling or anything else that relies on them.
    mesh->RecalculateBounds();
  };
}

// A UI element: an object with a rect pinned to `anchor` (pivot the same corner) under `parent`.
SceneObject* UiBox(Scene& scene, const char* name, SceneObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size) {
  SceneObject* o = scene.CreateObject(name, parent);
  o->AddComponent<RectTransform>()->SetAnchored(anchor, anchor, position, size);
  return o;
}

Text* UiLabel(Scene& scene, SceneObject* parent, const char* text, Color color) {
  SceneObject* o = scene.CreateObject("Label", parent);
  o->AddComponent<RectTransform>()->Stretch(8.0f);
  Text* t = o->AddComponent<Text>();
  t->text = text;
  t->fontSize = 30.0f;
  t->color = color;
  return t;
}

// A canvas laid out for 640x360 over a dark scene: see TestScenes.h for where things land.
void BuildUi(Kit& k) {
  Camera* cam = k.MainCamera({0.0f, 0.0f, -5.0f}, Vector3::Zero());
  cam->clear = CameraClear::SolidColor;
  cam->backgroundColor = {0.05f, 0.05f, 0.05f, 1.0f};
  k.scene.CreateObject("EventSystem")->AddComponent<EventSystem>();
  SceneObject* root = k.scene.CreateObject("Canvas");
  // The canvas object needs a rect of its own: Canvas::Refresh writes the root rect into it, and
  // the elements below are laid out against that.
  root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->referenceResolution = {640.0f, 360.0f};
  canvas->matchWidthOrHeight = 0.5f;

  // Anchor (0, 1) is the top left corner and y grows upwards, so offset (20, -20) with size
  // 260x140 covers x 20..280 and y 20..160 measured down from the top.
  SceneObject* panel = UiBox(k.scene, "Panel", root, {0.0f, 1.0f}, {20.0f, -20.0f}, {260.0f, 140.0f});
  Image* panelImage = panel->AddComponent<Image>();
  panelImage->color = TestScenes::kUiPanelIdle;
  Text* label = UiLabel(k.scene, panel, "Waiting", Color::White());

  SceneObject* button = UiBox(k.scene, "Button", root, {0.0f, 1.0f}, {340.0f, -20.0f}, {240.0f, 140.0f});
  button->AddComponent<Image>()->color = Color::White();
  Button* b = button->AddComponent<Button>();
  b->highlightedColor = {0.9f, 0.9f, 0.9f, 1.0f};
  b->pressedColor = TestScenes::kUiButtonPressed;
  UiLabel(k.scene, button, "Press", Color::Black());
  // Refs again, since a click can come at any later time. Each target is tested by itself, so
  // losing one still updates the other.
  Ref<Image> panelRef = panelImage;
  Ref<Text> labelRef = label;
  b->onClick.Add([panelRef, labelRef] {
    if (Image* i = panelRef.Get()) i->color = TestScenes::kUiPanelClicked;
    if (Text* t = labelRef.Get()) t->text = "Clicked";
  });

  // Anchored at the bottom centre: 320 - 260 puts the left edge at x 60, and a bottom edge 60 up
  // plus height 50 puts the top edge 360 - 110 = 250 below the canvas top.
  SceneObject* slider = UiBox(k.scene, "Slider", root, {0.5f, 0.0f}, {0.0f, 60.0f}, {520.0f, 50.0f});
  slider->GetComponent<RectTransform>()->pivot = {0.5f, 0.0f};
  slider->AddComponent<Image>()->color = {0.25f, 0.25f, 0.25f, 1.0f};
  SceneObject* area = k.scene.CreateObject("Fill Area", slider);
  area->AddComponent<RectTransform>()->Stretch();
  SceneObject* fill = k.scene.CreateObject("Fill", area);
  RectTransform* fillRect = fill->AddComponent<RectTransform>();
  fillRect->Stretch();
  fill->AddComponent<Image>()->color = TestScenes::kUiSliderFill;
  SceneObject* handle = k.scene.CreateObject("Handle", area);
  RectTransform* handleRect = handle->AddComponent<RectTransform>();
  // Both x anchors are 0 while y runs from 0 to 1, which ties the handle to the area's full height
  // at a single x position.
  handleRect->anchorMin = {0.0f, 0.0f};
  handleRect->anchorMax = {0.0f, 1.0f};
  handleRect->sizeDelta = {16.0f, 10.0f};
  handle->AddComponent<Image>()->color = Color::White();
  Slider* s = slider->AddComponent<Slider>();
  s->fillRect = fillRect;
  s->handleRect = handleRect;
  s->value = 0.2f;
}

}  // namespace

// This list, the branches in Build and the text of its error each spell the names out, so a new
// scene needs all three edited.
const std::vector<std::string>& TestScenes::Names() {
  static const std::vector<std::string> names = {"test", "e2e", "e2e-deform", "ui"};
  return names;
}

bool TestScenes::Build(std::string_view name, Runtime& runtime, MemoryAssetStore& assets,
                       std::string& error) {
  Kit k{runtime.ActiveScene(), assets};
  runtime.BeginConstruction();
  bool known = true;
  if (name == "test") {
    BuildYard(k, 1.0f, {-4.0f, 3.5f, -7.0f});
  } else if (name == "e2e") {
    BuildE2e(k);
  } else if (name == "e2e-deform") {
    BuildDeform(k);
  } else if (name == "ui") {
    BuildUi(k);
  } else {
    // A flag instead of an early return, so EndConstruction still runs and the pair stays balanced
    // for an unknown name.
    known = false;
  }
  runtime.EndConstruction();
  if (!known) {
    error = "no built-in scene \"" + std::string(name) + "\" (there are: test, e2e, e2e-deform, ui)";
    return false;
  }
  return true;
}

}  // namespace engine
