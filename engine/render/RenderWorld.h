#pragma once
// The drawable components that are active and enabled right now, and the stamp of the last rendered
// frame. Shared by every renderer backend; one per process, like the runtime.
#include <cstdint>

#include "engine/render/ComponentList.h"

namespace engine {

class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class TrailRenderer;
class WorldText;

class RenderWorld {
 public:
  static RenderWorld& Get();

  ComponentList<MeshRenderer> renderers;
  ComponentList<Camera> cameras{true};  // in the order they were enabled
  ComponentList<Light> lights;
  ComponentList<ParticleSystem> particles;
  ComponentList<TrailRenderer> trails;
  ComponentList<WorldText> texts;

  // 0 until something renders; renderers seen in frame N carry stamp N.
  uint64_t LastRenderedFrame() const { return renderedFrame_; }
  uint64_t BeginRenderedFrame() { return ++renderedFrame_; }

 private:
  uint64_t renderedFrame_ = 0;
};

}  // namespace engine
