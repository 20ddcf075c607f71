/*
 * Creates and drives a fly-through camera. AddIfNoCamera builds the object and places it by the
 * bounds of the scene's renderers. OnStart then reads the angles from that pose, and PerFrame
 * turns and moves the owner from SDL input, keeping yaw and pitch as its own state so the view
 * gathers no roll.
 */
#include "engine/render/FreeCamera.h"

#include <SDL.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

SceneObject* FreeCamera::AddIfNoCamera(Scene& scene) {
  if (scene.FindObjectOfType<Camera>(true)) return nullptr;
  std::vector<MeshRenderer*> renderers;
  scene.FindObjectsOfType<MeshRenderer>(renderers);
  Bounds all(Vector3::Zero(), Vector3{10.0f, 10.0f, 10.0f});
  // The first renderer replaces the 10-unit placeholder box instead of growing it; otherwise the
  // box around the origin would always count.
  for (size_t i = 0; i < renderers.size(); ++i) {
    if (i == 0) {
      all = renderers[i]->Bounds();
    } else {
      all.Encapsulate(renderers[i]->Bounds());
    }
  }
  // Back and above the middle, far enough for the whole box to fit a 60 degree view.
  const float radius = Mathf::Max(all.extents.Magnitude(), 1.0f);
  // A sphere fits a 60 degree view at radius / sin(30) = 2 radii; 2.2 leaves a margin, so radius
  // 10 puts the eye 22 away.
  const Vector3 eye = all.center + Vector3{0.0f, 0.6f, -1.0f}.Normalized() * (radius * 2.2f);
  SceneObject* o = scene.CreateObject("Free Camera");
  o->SetTag("MainCamera");
  o->SetPositionAndRotation(eye, Quaternion::LookRotation(all.center - eye));
  Camera* camera = o->AddComponent<Camera>();
  camera->farClip = Mathf::Max(1000.0f, radius * 10.0f);
  o->AddComponent<FreeCamera>();
  return o;
}

void FreeCamera::OnStart() {
  const Vector3 e = Owner().EulerAngles();
  yaw_ = e.y;
  // Maps 350 degrees to -10, so the clamp to [-89, 89] in PerFrame does not throw an upward look
  // to 89.
  pitch_ = e.x > 180.0f ? e.x - 360.0f : e.x;
}

void FreeCamera::OnDisable() {
  if (looking_ && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
  looking_ = false;
}

void FreeCamera::PerFrame() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  const float dt = Time::UnscaledDeltaTime();
  int dx = 0, dy = 0;
  const Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
  const bool right = (buttons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
  if (right != looking_) {
    looking_ = right;
    SDL_SetRelativeMouseMode(right ? SDL_TRUE : SDL_FALSE);
    dx = dy = 0;  // the first reading after a switch jumps
  }
  if (looking_) {
    yaw_ += static_cast<float>(dx) * lookSensitivity;
    pitch_ = Mathf::Clamp(pitch_ + static_cast<float>(dy) * lookSensitivity, -89.0f, 89.0f);
    Owner().SetRotation(Quaternion::Euler(pitch_, yaw_, 0.0f));
  }
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  Vector3 move = Vector3::Zero();
  if (keys[SDL_SCANCODE_W]) move += Vector3::Forward();
  if (keys[SDL_SCANCODE_S]) move += Vector3::Back();
  if (keys[SDL_SCANCODE_D]) move += Vector3::Right();
  if (keys[SDL_SCANCODE_A]) move += Vector3::Left();
  if (keys[SDL_SCANCODE_E]) move += Vector3::Up();
  if (keys[SDL_SCANCODE_Q]) move += Vector3::Down();
  // Opposite keys cancel to zero, which must not be normalized.
  if (move.SqrMagnitude() == 0.0f) return;
  const bool fast = keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
  const float v = speed * (fast ? fastMultiplier : 1.0f) * dt;
  Owner().SetPosition(Owner().Position() + Owner().Rotation() * move.Normalized() * v);
}

}  // namespace engine
