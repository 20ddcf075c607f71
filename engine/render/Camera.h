#pragma once
// A view into the scene: perspective projection from the object's pose (looking along its +z).
// Camera::Main() is the first enabled camera tagged "MainCamera".
#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Ray.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/render/CameraClear.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  int depth = 0;  // cameras draw in increasing depth; a later one draws over an earlier one
  LayerMask cullingMask = LayerMask::Everything();
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  Color skyTop{0.10f, 0.24f, 0.62f, 1.0f};  // linear, like every colour here
  Color skyHorizon{0.60f, 0.70f, 0.85f, 1.0f};
  Color skyBottom{0.30f, 0.28f, 0.26f, 1.0f};
  float cloudCover = 0.35f;    // 0 clear .. 1 overcast
  float fogStart = 40.0f;      // metres of clear air before the haze begins
  float fogDensity = 0.0012f;  // per metre beyond it; 0 for none

  static void Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clear", &Camera::clear)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("skyTop", &Camera::skyTop)
        .Field("skyHorizon", &Camera::skyHorizon)
        .Field("skyBottom", &Camera::skyBottom)
        .Field("cloudCover", &Camera::cloudCover)
        .Field("fogStart", &Camera::fogStart)
        .Field("fogDensity", &Camera::fogDensity);
  }

  // The first active and enabled camera tagged "MainCamera", or null.
  static Camera* Main();

  // Width over height of the target the camera last drew into (16:9 until it draws).
  float Aspect() const { return aspect_; }
  void SetAspect(float aspect);
  Matrix4x4 ViewMatrix() const;
  Matrix4x4 ProjectionMatrix() const;
  Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  // Viewport coordinates run (0,0) bottom left to (1,1) top right; z is the distance along the view.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Ray ViewportPointToRay(float x, float y) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float aspect_ = 16.0f / 9.0f;
  int32_t listSlot_ = -1;
};

}  // namespace engine
