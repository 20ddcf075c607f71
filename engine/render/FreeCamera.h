#pragma once
// A fly-through camera for looking at content: hold the right mouse button to look around, WASD to
// move, Q/E down/up, Shift to go faster. Reads the keyboard and mouse straight from SDL (it is a
// viewer tool, not gameplay) and does nothing when no window runs.
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class FreeCamera : public Component {
 public:
  float speed = 8.0f;  // metres per second
  float fastMultiplier = 4.0f;
  float lookSensitivity = 0.15f;  // degrees per mouse pixel

  static void Describe(TypeBuilder<FreeCamera>& t) {
    t.Field("speed", &FreeCamera::speed)
        .Field("fastMultiplier", &FreeCamera::fastMultiplier)
        .Field("lookSensitivity", &FreeCamera::lookSensitivity);
  }

  // Adds a free camera (tagged MainCamera) framing every renderer of the scene when it has no camera
  // of its own; returns it, or null when the scene already has one.
  static SceneObject* AddIfNoCamera(Scene& scene);

  void OnStart() override;
  void PerFrame() override;
  void OnDisable() override;

 private:
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  bool looking_ = false;
};

}  // namespace engine
