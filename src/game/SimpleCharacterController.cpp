/*
 * Moves a character on foot, lets it board the car in front of it and puts it back beside that car
 * on leaving. OnStart subscribes TryEnterCar to the input and settles the camera, and PerFrame
 * turns input into walking and looking. TryEnterCar deactivates this object and passes the camera
 * on; OnExitFromCar, called through the player's exit event, undoes that. nearClipInCar_ carries
 * the camera's near plane across the switch, and the two subscribed references record whom
 * OnDestroy must unsubscribe from.
 */
#include "game/SimpleCharacterController.h"

#include <array>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "foundation/B.h"
#include "foundation/ResourcesSettings.h"

namespace Zavrin {

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr const char* kMainCameraTag = "MainCamera";
// A car going faster than a brisk walk cannot be boarded: the character would snap into a car that
// is only passing by.
constexpr float kMaxEnterSpeed = 5;  // m/s
constexpr int kMaxRayHits = 8;

// The nearest hit that is not one of `self`'s own colliders and not a trigger.
bool NearestOther(const Vector3& origin, const Vector3& dir, float length, const engine::SceneObject& self,
                  engine::RaycastHit& out) {
  std::array<engine::RaycastHit, kMaxRayHits> hits;
  const int count =
      engine::Physics::RaycastNonAlloc(origin, dir, hits.data(), kMaxRayHits, length,
                                       engine::Physics::kAllLayers, engine::QueryTriggerInteraction::Ignore);
  // The whole buffer is scanned for the smallest distance, so the order of the hits does not
  // matter. `out` stays untouched when none qualifies.
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const engine::RaycastHit& h = hits[static_cast<size_t>(i)];
    const engine::Collider* collider = h.collider.Get();
    if (!collider || collider->Owner().IsSelfOrDescendantOf(self)) continue;
    if (!found || h.distance < out.distance) {
      out = h;
      found = true;
    }
  }
  return found;
}
}  // namespace

void SimpleCharacterController::OnStart() {
  if (!Input) {
    engine::log::ErrorText("Input for CharacterController is null");
    return;
  }
  CharacterController = Owner().GetComponent<engine::CharacterController>();
  Input->OnEntrerInCar.Add(this, &SimpleCharacterController::TryEnterCar);
  // Input is a public field that can be reassigned, so the object actually subscribed to is kept
  // for OnDestroy.
  subscribedInput_ = Input;

  // A camera assigned beforehand stays where it is with its own near plane; nearClipInCar_ is then
  // still -1 and HandCameraToCar has nothing to restore.
  if (!Camera) {
    FindOrCreateCamera();
    MountCameraOnHead();
  }
  if (!Owner().GetComponent<engine::AudioListener>()) Owner().AddComponent<engine::AudioListener>();
}

// Falls back in order: the main camera, a camera with the main tag, the resources' template, a
// bare new object.
void SimpleCharacterController::FindOrCreateCamera() {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) {
    std::vector<engine::Camera*> cameras;
    GetRuntime().FindObjectsOfType<engine::Camera>(cameras, true);
    for (engine::Camera* c : cameras) {
      if (c->Owner().CompareTag(kMainCameraTag)) {
        camera = c;
        break;
      }
    }
  }
  if (!camera) {
    const ResourcesSettings* resources = B::ResourcesSettings();
    const engine::Template* prefab = resources ? resources->BrellMainCamera.Get() : nullptr;
    engine::SceneObject* made = prefab ? engine::Instantiate(*prefab) : nullptr;
    camera = made ? made->GetComponentInChildren<engine::Camera>(true) : nullptr;
    if (!camera) {
      // Still give the player eyes: a bare camera with the engine's defaults.
      if (made) GetRuntime().Destroy(made);
      made = GetScene().CreateObject("Main Camera");
      camera = made->AddComponent<engine::Camera>();
    }
    camera->Owner().SetTag(kMainCameraTag);
  }
  Camera = camera;
}

void SimpleCharacterController::MountCamera(engine::SceneObject* parent) {
  engine::Camera* camera = Camera.Get();
  if (!camera || !parent) return;
  engine::SceneObject& object = camera->Owner();
  object.SetParent(parent, false);
  object.SetLocalPosition(Vector3::Zero());
  object.SetLocalRotation(Quaternion::Identity());
}

void SimpleCharacterController::MountCameraOnHead() {
  engine::Camera* camera = Camera.Get();
  if (!camera || !CameraParent) return;
  MountCamera(CameraParent.Get());
  // Saved only while negative. With a plane of 1, the first mount saves 1 and sets 0.1; a second
  // mount without a handover would otherwise save 0.1 as the car's plane.
  if (nearClipInCar_ < 0) nearClipInCar_ = camera->nearClip;
  camera->nearClip = NearClipOnFoot;
}

void SimpleCharacterController::HandCameraToCar() {
  engine::Camera* camera = Camera.Get();
  if (!camera) return;
  if (nearClipInCar_ >= 0) camera->nearClip = nearClipInCar_;
  // Marks the camera as off the head, so the next mount saves the plane afresh.
  nearClipInCar_ = -1;
}

void SimpleCharacterController::OnEnable() {
  if (CharacterInput* input = Input.Get()) input->Owner().SetActive(true);
}

void SimpleCharacterController::OnDisable() {
  if (CharacterInput* input = Input.Get(); input && &input->Owner() != &Owner())
    input->Owner().SetActive(false);
  // MountCamera levels the camera on the way back, so the stored pitch must restart at 0 or the
  // view would jump to the old angle.
  CameraVerticlaAngle = 0;
  StopAllTasks();
}

void SimpleCharacterController::OnDestroy() {
  if (CharacterInput* input = subscribedInput_.Get())
    input->OnEntrerInCar.Remove(this, &SimpleCharacterController::TryEnterCar);
  if (PlayerController* player = subscribedPlayer_.Get())
    player->OnExitAction.Remove(this, &SimpleCharacterController::OnExitFromCar);
}

void SimpleCharacterController::PerFrame() {
  CharacterInput* input = Input.Get();
  if (!input) return;
  const engine::Vector2 move = input->MoveInput();
  const engine::Vector2 view = input->ViewInput();
  engine::SceneObject& self = Owner();

  if (engine::CharacterController* mover = CharacterController.Get()) {
    const Vector3 velocity = (self.Forward() * move.y + self.Right() * move.x) * MaxSpeed;
    mover->SimpleMove(velocity);
  }
  self.SetRotation(self.Rotation() * Quaternion::AngleAxis(view.x, Vector3::Up()));

  // At 40 degrees a view.y of -10 gives 50, held at 45. The body takes only the yaw and the camera
  // only the pitch, so looking up or down does not tilt the walking direction.
  CameraVerticlaAngle = engine::Mathf::Clamp(CameraVerticlaAngle - view.y, -kMaxPitch, kMaxPitch);
  if (engine::Camera* camera = Camera.Get())
    camera->Owner().SetLocalRotation(Quaternion::AngleAxis(CameraVerticlaAngle, Vector3::Right()));
}

// Every test that can refuse comes before the object is deactivated, so a failed attempt leaves
// the character walking. The player and the camera mount found on the way are kept for the next
// one.
void SimpleCharacterController::TryEnterCar() {
  if (!PlayerControllerForCar) PlayerControllerForCar = PlayerController::GetOrCreatePlayerController();
  PlayerController* player = PlayerControllerForCar.Get();
  if (!player) return;
  if (!CameraParentInCar) {
    std::vector<InitializePlayer*> parts;
    player->Owner().GetComponentsInChildren<InitializePlayer>(parts, true);
    for (InitializePlayer* part : parts) {
      if (engine::SceneObject* mount = part->CameraMount()) {
        CameraParentInCar = mount;
        break;
      }
    }
  }
  engine::Camera* camera = Camera.Get();
  if (!camera) return;

  const engine::SceneObject& eye = camera->Owner();
  engine::RaycastHit hit;
  if (!NearestOther(eye.Position(), eye.Forward(), kEnterReach, Owner(), hit)) return;
  // The ray may hit a collider on a child part, so the car is looked for up the hierarchy.
  CarController* car = hit.collider->Owner().GetComponentInParent<CarController>(true);
  if (!car || car->CurrentSpeed() > kMaxEnterSpeed) return;

  Owner().SetActive(false);
  // Before the rig takes the camera: it keeps the near plane it finds for its chase views.
  HandCameraToCar();
  player->EnterInCar(car);
  // After an ordinary exit subscribedPlayer_ is already null. A different player still held here
  // is dropped first, so its exit event no longer reaches this character.
  if (subscribedPlayer_.Get() != player) {
    if (PlayerController* old = subscribedPlayer_.Get())
      old->OnExitAction.Remove(this, &SimpleCharacterController::OnExitFromCar);
  }
  player->OnExitAction.Add(this, &SimpleCharacterController::OnExitFromCar);
  subscribedPlayer_ = player;
  MountCamera(CameraParentInCar.Get());
}

// Without a car the character reappears where it stood. Otherwise it is placed while still
// inactive, before SetActive brings it back.
void SimpleCharacterController::OnExitFromCar(CarController* car) {
  if (PlayerController* player = subscribedPlayer_.Get())
    player->OnExitAction.Remove(this, &SimpleCharacterController::OnExitFromCar);
  subscribedPlayer_ = nullptr;
  engine::SceneObject& self = Owner();

  if (car) {
    const engine::CharacterController* mover = CharacterController.Get();
    const float radius = mover ? mover->radius : 0.5f;
    const float halfHeight = (mover ? mover->height : 2.0f) * 0.5f;
    const engine::SceneObject& carObject = car->Owner();
    // From the car's centre line to the capsule's: a radius of 0.5 and a half width of 0.9 give
    // 1.4 m, the capsule just touching the car's side.
    Vector3 side = carObject.Right() * (radius + car->Bounds().extents.x);
    // The driver sits on the steering wheel's side.
    if (const engine::SceneObject* wheel = car->SteerWheel.Get(); wheel && wheel->LocalPosition().x < 0)
      side = -side;
    const Vector3 up = Vector3::Up() * halfHeight;
    const Vector3 origin = carObject.Position() + up;
    // A wall or another car against that door: out through the other one, and over the roof when
    // both are blocked, so the capsule never starts inside something.
    const auto blocked = [&](const Vector3& offset) {
      engine::RaycastHit wall;
      const float length = offset.Magnitude();
      // The ray goes one radius past the target to cover the capsule's far side: 1.9 m for an
      // offset of 1.4. Passing the car as `self` keeps its own colliders from counting as a wall,
      // and the length test guards the division.
      return length > 1e-5f && NearestOther(origin, offset / length, length + radius, carObject, wall);
    };
    Vector3 position = origin + side;
    if (blocked(side)) {
      if (!blocked(-side)) {
        position = origin - side;
      } else {
        const engine::Bounds& bounds = car->Bounds();
        // Half the car's height plus half the capsule's above the centre of the bounds: 0.7 and 1
        // put the capsule's centre 1.7 m up, its foot at roof level on an upright car.
        position = carObject.TransformPoint(bounds.center) + Vector3::Up() * (bounds.extents.y + halfHeight);
      }
    }
    Vector3 forward = Vector3::ProjectOnPlane(carObject.Forward(), Vector3::Up());
    // A car standing on its nose or tail has no horizontal forward left to look along, so the
    // character keeps its old facing.
    const Quaternion facing =
        forward.SqrMagnitude() > 1e-10f ? Quaternion::LookRotation(forward.Normalized()) : self.Rotation();
    self.SetPositionAndRotation(position, facing);
  }
  self.SetActive(true);

  // The camera used before may be gone by now; the current main one takes its place on the head.
  if (!Camera) Camera = engine::Camera::Main();
  MountCameraOnHead();
}

}  // namespace Zavrin
