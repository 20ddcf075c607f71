/*
 * Gives each test its own scene context, with a headless renderer added to the runtime as a
 * system. Tests place objects with the Add helpers, step the context to render, then read the
 * renderer's frame or statistics.
 */
#pragma once
// A scene test context with the headless renderer in the loop and helpers to place cameras, boxes and
// lights. Quality goes back to the built-in levels around each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/QualitySettings.h"
#include "engine/core/MeshFilter.h"
#include "engine/render/Camera.h"
#include "engine/render/Debug.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "support/SceneTestContext.h"

namespace test {

class RenderSceneTest : public ::testing::Test {
 protected:
  RenderSceneTest() {
    // Quality levels and debug state are static, not part of ctx, so they need resetting by hand
    // on both sides of a test.
    engine::QualitySettings::UseBuiltIn();
    engine::Debug::Clear();
    ctx.runtime.AddSystem(&renderer);
    box = ctx.assets.Add("box", engine::PrimitiveMeshes::Box({1, 1, 1}));
    opaque = AddMaterial("opaque", false);
  }
  ~RenderSceneTest() override {
    engine::QualitySettings::UseBuiltIn();
    engine::Debug::Clear();
  }

  engine::Material* AddMaterial(const std::string& name, bool transparent) {
    auto m = std::make_unique<engine::Material>();
    m->transparent = transparent;
    // Ownership moves into Add, so the pointer to use afterwards is the one it returns.
    return ctx.assets.Add(name, std::move(m));
  }
  // A camera at `eye` looking at `target`, tagged MainCamera unless told otherwise.
  engine::Camera* AddCamera(engine::Vector3 eye, engine::Vector3 target, bool main = true) {
    engine::SceneObject* o = ctx.Create("camera");
    if (main) o->SetTag("MainCamera");
    // The view direction is target - eye, so the two must differ: eye (0, 5, -10) and target (0,
    // 0, 0) give (0, -5, 10).
    o->SetPositionAndRotation(eye, engine::Quaternion::LookRotation(target - eye));
    return o->AddComponent<engine::Camera>();
  }
  engine::MeshRenderer* AddBox(const std::string& name, engine::Vector3 position,
                               engine::Material* material = nullptr, engine::Mesh* mesh = nullptr) {
    engine::SceneObject* o = ctx.Create(name);
    o->SetPosition(position);
    // A null mesh or material falls back to the shared box or opaque material made in the
    // constructor.
    o->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh ? mesh : box);
    engine::MeshRenderer* r = o->AddComponent<engine::MeshRenderer>();
    r->SetMaterial(material ? material : opaque);
    return r;
  }
  engine::Light* AddLight(engine::LightType type, engine::Vector3 position, float range = 10.0f) {
    engine::SceneObject* o = ctx.Create("light");
    o->SetPosition(position);
    engine::Light* l = o->AddComponent<engine::Light>();
    l->type = type;
    l->range = range;
    return l;
  }
  const engine::FrameData& Frame() const { return renderer.LastFrame(); }

  SceneTestContext ctx;
  // The 16:9 shape matters to culling tests: a 60 degree vertical view reaches 10 * tan(30) * 16/9
  // = 10.26 m sideways at 10 m.
  engine::HeadlessRenderer renderer{1280, 720};
  engine::Mesh* box = nullptr;
  engine::Material* opaque = nullptr;
};

}  // namespace test
