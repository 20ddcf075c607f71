/*
 * Turns the owner's pose and the lens fields into matrices, viewport points and picking rays. No
 * matrix is cached, so SetAspect has to come before a projection is read for a new target. While
 * enabled, the camera sits in RenderWorld's list, which Main searches in order.
 */
#include "engine/render/Camera.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Camera* Camera::Main() {
  for (Camera* c : RenderWorld::Get().cameras)
    if (c->IsActiveAndEnabled() && c->Owner().CompareTag("MainCamera")) return c;
  return nullptr;
}

void Camera::SetAspect(float aspect) {
  if (aspect > 0.0f && aspect < 1e4f) aspect_ = aspect;
}

Matrix4x4 Camera::ViewMatrix() const {
  // Scale is left out: a scaled camera object should not distort the view.
  return Matrix4x4::TRS(Owner().Position(), Owner().Rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::ProjectionMatrix() const {
  const float n = Mathf::Max(nearClip, 0.001f);
  const float f = Mathf::Max(farClip, n + 0.01f);
  const float fov = Mathf::Clamp(fieldOfView, 1.0f, 179.0f);
  return Matrix4x4::Perspective(fov, aspect_, n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector4 clip = ViewProjectionMatrix() * Vector4::Point(world);
  const Vector3 local = ViewMatrix().MultiplyPoint3x4(world);
  // A point level with the camera has w 0, so the divide is skipped and the centre returned.
  if (clip.w == 0.0f) return {0.5f, 0.5f, local.z};
  return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, local.z};
}

Ray Camera::ViewportPointToRay(float x, float y) const {
  const float tanHalf = Mathf::Tan(Mathf::Clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
  // A point on the plane one unit ahead: 60 degrees at 16:9 puts x = 1 at 0.577 * 1.778 = 1.026.
  const Vector3 local{(x * 2.0f - 1.0f) * tanHalf * aspect_, (y * 2.0f - 1.0f) * tanHalf, 1.0f};
  return Ray(Owner().Position(), Owner().Rotation() * local.Normalized());
}

void Camera::OnEnable() { RenderWorld::Get().cameras.Add(this, listSlot_); }
void Camera::OnDisable() { RenderWorld::Get().cameras.Remove(listSlot_); }

}  // namespace engine
