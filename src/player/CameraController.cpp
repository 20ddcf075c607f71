#include "player/CameraController.h"

#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/FreeCamera.h"
#include "foundation/B.h"
#include "foundation/MathExtentions.h"

namespace Zavrin {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr const char* kMainCameraTag = "MainCamera";
// Clip planes of a camera the rig makes itself.
constexpr float kCreatedCameraNearClip = 1;
constexpr float kCreatedCameraFarClip = 430;
// In the driver's seat the dashboard and the wheel are a hand's breadth away: a near clip plane
// farther out cuts the cockpit away and leaves the inside of the body shell in front of the eye.
constexpr float kDriverNearClip = 0.05f;
// The obstacle probe starts this far out of the rig root, so the car's own centre does not count.
constexpr float kProbeStartOffset = 0.2f;

// Above this speed (m/s) the car counts as moving: the drift yaw applies and a hand-set view runs down.
constexpr float kMovingSpeed = 1;
// Squared horizontal speed (m²/s²) below which the car counts as standing.
constexpr float kStandingSpeedSqr = 0.1f;
// The camera keeps this far out of the car's bounds, so the near clip plane does not cut into it.
constexpr float kOutsideCarMargin = 0.3f;

Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
}  // namespace

CameraPreset* CameraController::ActivePreset() {
  // Null for an empty list or an index outside it, so callers test the result.
  if (ActivePresetIndex < 0 || ActivePresetIndex >= static_cast<int>(CameraPresets.size())) return nullptr;
  return &CameraPresets[static_cast<size_t>(ActivePresetIndex)];
}

// Each player index has its own stored choice, such as CameraIndex0 for player 0.
std::string CameraController::PresetPreferenceKey() const {
  return "CameraIndex" + std::to_string(PlayerIndex);
}

// The presets take this size for their offset, which is why coupling a trailer starts a new soft
// move. It is 0 without a car.
float CameraController::TargetVehicleSize() const {
  CarController* car = Car();
  if (!car) return 0;
  float size = car->Size();
  // The trailer's type is only forward-declared here; every trailer is a vehicle.
  if (auto* trailer = dynamic_cast<VehicleController*>(engine::Object::Resolve(car->ConnectedTrailer().Id())))
    size += trailer->Size();
  return size;
}

bool CameraController::CarHasEyePoint() const {
  CarController* car = Car();
  return car && car->FirstPersonCameraPos;
}

engine::Vector3 CameraController::TargetPoint() {
  CarController* car = Car();
  // Without a car or its body the rig's own position is the answer, so it stays where it is.
  if (!car || !car->RB()) return Owner().Position();
  const uint64_t frame = engine::Time::FrameCount();
  // The point is worked out once per frame. A CurrentFrame of 0 means there is no valid point, and
  // setting it to 0 forces a fresh one.
  if (CurrentFrame != 0 && CurrentFrame == frame) return _TargetPoint;
  const CameraPreset* preset = ActivePreset();
  if (preset && preset->IsFirstPerson && car->FirstPersonCameraPos) {
    _TargetPoint = car->FirstPersonCameraPos->Position();
  } else {
    _TargetPoint = car->Owner().TransformPoint(car->Bounds().center);
  }
  CurrentFrame = frame;
  return _TargetPoint;
}

void CameraController::OnCreate() {
  // The presets are initialized before UpdateActiveCamera asks one of them for its offset.
  for (CameraPreset& preset : CameraPresets) preset.Init();
  ActivePresetIndex = 0;
  if (CameraPresets.empty())
    engine::log::Error("[{}] CameraController without camera presets", Owner().Name());
  UpdateActiveCamera(true);
}

void CameraController::OnStart() {
  InitializePlayer::OnStart();
  if (CarControllerInput* input = UserControl.Get()) {
    input->OnChangeViewAction.Add(this, &CameraController::SetNextCamera);
    // Remembered so that OnDestroy removes the handler from this very input, even if UserControl
    // points elsewhere by then.
    subscribedInput_ = input;
  }
}

void CameraController::OnDisable() {
  // Deactivation stops our tasks; forget the handle so the next frame does not wait for it.
  SoftMoveCameraCoroutine = {};
}

// Works from the remembered references, not from Car() and Vehicle(), because those may already
// name something else. Clearing them makes a second call do nothing.
void CameraController::Unsubscribe() {
  if (CarController* car = subscribedCar_.Get())
    car->OnConnectTrailer.Remove(
        this, static_cast<void (CameraController::*)()>(&CameraController::SoftMoveCamera));
  if (VehicleController* vehicle = subscribedVehicle_.Get())
    vehicle->AfterResetVehicleAction.Remove(this, &CameraController::OnResetCar);
  subscribedCar_ = nullptr;
  subscribedVehicle_ = nullptr;
}

void CameraController::OnDestroy() {
  Unsubscribe();
  if (CarControllerInput* input = subscribedInput_.Get())
    input->OnChangeViewAction.Remove(this, &CameraController::SetNextCamera);
  subscribedInput_ = nullptr;
}

bool CameraController::Initialize(VehicleController* vehicle) {
  if (CarController* old = subscribedCar_.Get())
    old->OnConnectTrailer.Remove(
        this, static_cast<void (CameraController::*)()>(&CameraController::SoftMoveCamera));
  subscribedCar_ = nullptr;
  if (!InitializePlayer::Initialize(vehicle) || !Car()) return IsInitialized();

  CarController* car = Car();
  CurrentFrame = 0;
  car->OnConnectTrailer.Add(this,
                            static_cast<void (CameraController::*)()>(&CameraController::SoftMoveCamera));
  subscribedCar_ = car;
  vehicle->AfterResetVehicleAction.Add(this, &CameraController::OnResetCar);
  subscribedVehicle_ = vehicle;

  TargetHorizontalRotation = 0;
  if (HorizontalRotation) HorizontalRotation->SetLocalRotation(Quaternion::Identity());
  TargetVerticalRotation = 0;
  if (VerticalRotation) VerticalRotation->SetLocalRotation(Quaternion::Identity());

  // From one car to another (the next-car key) the view glides over and turns round at its own
  // pace; bound for the first time it starts behind the car.
  const bool switching = lastVehicle_.Get() && lastVehicle_.Get() != vehicle;
  const Vector3 fromPosition = Owner().Position();
  const Quaternion fromRotation = Owner().Rotation();
  Owner().SetPosition(TargetPoint());
  Owner().SetRotation(car->Owner().Rotation());
  glideTime_ = -1;
  if (switching) {
    glideFrom_ = fromPosition;
    glideTime_ = 0;
    Owner().SetPositionAndRotation(fromPosition, fromRotation);
  }
  lastVehicle_ = vehicle;
  // The speed change is the new car's own, not the jump from the old car's speed to it.
  PrevCarSpeed = car->CurrentSpeed();
  CarSpeedDelta = 0;

  if (!MainCamera) FindOrCreateMainCamera();
  MountMainCamera();
  if (engine::Camera* camera = MainCamera.Get()) {
    PreInitializedFOV = camera->fieldOfView;
    preInitializedNearClip_ = camera->nearClip;
  }

  const int stored = engine::PreferenceStore::Current()
                         ? engine::PreferenceStore::Current()->GetInt(PresetPreferenceKey(), 0)
                         : 0;
  // A list shortened since the choice was stored wraps the old index into the new list.
  ActivePresetIndex = MathExtentions::Repeat(stored, 0, static_cast<int>(CameraPresets.size()) - 1);
  UpdateActiveCamera(true);
  return IsInitialized();
}

void CameraController::Uninitialize() {
  Unsubscribe();
  if (engine::Camera* camera = MainCamera.Get()) {
    camera->fieldOfView = PreInitializedFOV;
    if (preInitializedNearClip_ > 0) camera->nearClip = preInitializedNearClip_;
  }
  preInitializedNearClip_ = 0;
  ReturnSceneCamera();
  InitializePlayer::Uninitialize();
}

void CameraController::FindOrCreateMainCamera() {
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
  engine::SceneObject* mount = CameraParentTransform ? CameraParentTransform.Get() : &Owner();
  if (!camera) {
    const ResourcesSettings* resources = B::ResourcesSettings();
    const engine::Template* prefab = resources ? resources->BrellMainCamera.Get() : nullptr;
    engine::SceneObject* made = prefab ? engine::Instantiate(*prefab, mount) : nullptr;
    camera = made ? made->GetComponentInChildren<engine::Camera>(true) : nullptr;
    if (!camera) {
      // Still give the player a view: a bare camera with the engine's defaults.
      engine::log::Error("[{}] CameraController: BrellMainCamera holds no camera", Owner().Name());
      if (made) GetRuntime().Destroy(made);
      made = GetScene().CreateObject("Main Camera", mount);
      camera = made->AddComponent<engine::Camera>();
    }
    made->SetLocalPosition(Vector3::Zero());
    made->SetLocalRotation(Quaternion::Identity());
    camera->Owner().SetTag(kMainCameraTag);
    camera->nearClip = kCreatedCameraNearClip;
    camera->farClip = kCreatedCameraFarClip;
  }
  MainCamera = camera;
}

void CameraController::MountMainCamera() {
  engine::Camera* camera = MainCamera.Get();
  engine::SceneObject* mount = CameraParentTransform ? CameraParentTransform.Get() : &Owner();
  if (!camera) return;
  engine::SceneObject& view = camera->Owner();
  for (const engine::SceneObject* o = &view; o; o = o->Parent())
    if (o == mount) return;  // made by the rig, or already riding on it
  // A scene's own camera (the town brings one for its dusk sky) rides on the mount like a made one:
  // left where the scene put it, it would watch the car drive away. A fly-through control on it
  // would move it with the driving keys.
  sceneCameraTaken_ = true;
  sceneCameraParent_ = view.Parent();
  sceneCameraPosition_ = view.LocalPosition();
  sceneCameraRotation_ = view.LocalRotation();
  engine::FreeCamera* fly = view.GetComponent<engine::FreeCamera>();
  sceneCameraFlew_ = fly && fly->Enabled();
  if (fly) fly->SetEnabled(false);
  view.SetParent(mount, false);
  view.SetLocalPosition(Vector3::Zero());
  view.SetLocalRotation(Quaternion::Identity());
}

void CameraController::ReturnSceneCamera() {
  if (!sceneCameraTaken_) return;
  sceneCameraTaken_ = false;
  engine::Camera* camera = MainCamera.Get();
  if (!camera) return;
  engine::SceneObject& view = camera->Owner();
  view.SetParent(sceneCameraParent_.Get(), false);
  view.SetLocalPosition(sceneCameraPosition_);
  view.SetLocalRotation(sceneCameraRotation_);
  if (engine::FreeCamera* fly = view.GetComponent<engine::FreeCamera>(); fly && sceneCameraFlew_)
    fly->SetEnabled(true);
  sceneCameraParent_ = nullptr;
}

void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
  CameraPreset* preset = ActivePreset();
  if (!preset) return;
  // A car without an eye point skips first-person presets. Before any car is bound there is
  // nothing to skip for, and skipping would overwrite the stored choice.
  if (preset->IsFirstPerson && Car() && !CarHasEyePoint()) {
    if (skippedPresets_ >= static_cast<int>(CameraPresets.size())) {
      engine::log::Error("[{}] CameraController: no preset fits a car without FirstPersonCameraPos",
                         Owner().Name());
      return;
    }
    ++skippedPresets_;
    SetNextCamera();
    --skippedPresets_;
    return;
  }
  // The rig root follows another point in first person.
  CurrentFrame = 0;
  if (engine::Camera* camera = MainCamera.Get(); camera && preInitializedNearClip_ > 0)
    camera->nearClip = preset->IsFirstPerson ? kDriverNearClip : preInitializedNearClip_;
  if (!fastCameraRotation) return;

  if (preset->EnableRotation) {
    TargetHorizontalRotation = 0;
    TargetVerticalRotation = 0;
    if (HorizontalRotation) HorizontalRotation->SetLocalRotation(Quaternion::Identity());
    if (VerticalRotation) VerticalRotation->SetLocalRotation(Quaternion::Identity());
  }
  engine::SceneObject* mount = CameraParentTransform.Get();
  if (preset->IsFirstPerson) {
    if (mount) {
      mount->SetLocalPosition(Vector3::Zero());
      mount->SetLocalRotation(Quaternion::Identity());
    }
    RayDistance = 0;
    LocalCameraPos = Vector3::Zero();
  } else if (mount) {
    const float size = TargetVehicleSize();
    mount->SetLocalPosition(preset->GetLocalPosition(size));
    mount->SetLocalRotation(preset->GetLocalRotation(size));
    LocalCameraPos = mount->LocalPosition();
    RayDistance = LocalCameraPos.Magnitude();
  }
}

void CameraController::SetNextCamera() {
  if (CameraPresets.empty()) return;
  // With three presets the index runs 0, 1, 2 and back to 0.
  ActivePresetIndex =
      MathExtentions::Repeat(ActivePresetIndex + 1, 0, static_cast<int>(CameraPresets.size()) - 1);
  // The head turn and sideways lean of first person must not carry over into the next preset.
  LimitedHorizontalRotation = 0;
  if (HorizontalRotation) HorizontalRotation->SetLocalPosition(Vector3::Zero());
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current())
    prefs->SetInt(PresetPreferenceKey(), ActivePresetIndex);
  // The choice is stored before this call, which may skip further. Each skipped step stores its
  // own index in turn, so the preset finally used is the one that remains.
  SoftMoveCamera(true);
}

void CameraController::SoftMoveCamera(bool needCheckObstacles) {
  // Comes first because it may change the preset and start a task of its own, which the next lines
  // then stop and replace.
  UpdateActiveCamera(false);
  // Only one task may run, or two would pull the mount toward different targets.
  if (SoftMoveCameraCoroutine) StopTask(SoftMoveCameraCoroutine);
  SoftMoveCameraCoroutine = {};
  SoftMoveCameraCoroutine = StartTask(SoftMoveCameraTask(needCheckObstacles));
}

engine::Task CameraController::SoftMoveCameraTask(bool needCheckObstacles) {
  const CameraPreset* preset = ActivePreset();
  engine::SceneObject* mount = CameraParentTransform.Get();
  if (!preset || !mount) {
    SoftMoveCameraCoroutine = {};
    co_return;
  }
  // The target is taken once. A later change of preset or size needs a new task, which
  // SoftMoveCamera starts.
  const float size = TargetVehicleSize();
  const Vector3 targetPosition = preset->GetLocalPosition(size);
  const Quaternion targetRotation = preset->GetLocalRotation(size);
  // The blend keeps its own position because obstacles and the speed offset shift the mount itself
  // in between.
  Vector3 position = mount->LocalPosition();
  Quaternion rotation = mount->LocalRotation();
  // The mount is looked up again after each wait, since it may have been destroyed meanwhile.
  while ((mount = CameraParentTransform.Get()) != nullptr) {
    // q and -q are the same turn: the blend may settle on either.
    if ((position - targetPosition).SqrMagnitude() < 1e-10f &&
        Mathf::Abs(Quaternion::Dot(rotation, targetRotation)) > 0.999999f) {
      RayDistance = mount->LocalPosition().Magnitude() + DistanceToObstacle;
      break;
    }
    // Covers a share of the remaining way per frame: a speed of 5 at 0.02 s gives a tenth, so the
    // move slows as it nears the target. The clamp keeps a long frame from overshooting.
    const float t = Mathf::Clamp01(engine::Time::DeltaTime() * ChangeCameraSpeed);
    position = position + (targetPosition - position) * t;
    rotation = Quaternion::Lerp(rotation, targetRotation, t);
    mount->SetLocalPosition(position);
    mount->SetLocalRotation(rotation);
    LocalCameraPos = mount->LocalPosition();
    // The probe reaches DistanceToObstacle beyond the camera, so a wall just behind it already
    // counts.
    RayDistance = LocalCameraPos.Magnitude() + DistanceToObstacle;
    // LateFrame leaves out both steps while the task runs, so they are done here.
    if (!needCheckObstacles || !CheckObstacles()) ApplyGForce();
    co_await engine::EndOfFrame{};
  }
  // LateFrame handles the mount again only once this handle is empty.
  SoftMoveCameraCoroutine = {};
}

void CameraController::PerPhysicsStep() {
  CarController* car = Car();
  const CameraPreset* preset = ActivePreset();
  if (!car || !preset) return;
  const float v = car->CurrentSpeed();
  // Smooths the speed change per physics step: with GForceLerp 0.1, going from 10 to 12 moves the
  // delta from 0 to 0.2. It is positive while the car gains speed and negative while it brakes.
  CarSpeedDelta += (v - PrevCarSpeed - CarSpeedDelta) * Mathf::Clamp01(preset->GForceLerp);
  PrevCarSpeed = v;
}

float CameraController::AutomaticYaw(CarController& car, const CameraPreset& preset) const {
  if (car.CurrentGear() < 0) {
    // Looking back in first person turns the head over the inner shoulder.
    if (preset.IsFirstPerson && car.FirstPersonCameraPos && car.FirstPersonCameraPos->LocalPosition().x > 0)
      return -180;
    return 180;
  }
  const float a = car.VelocityAngle();
  const float m = preset.AdditionalRotationMultiplier;
  // Below 90° the camera turns by a share of the drift; sliding backwards it turns all the way.
  const float k = Mathf::Clamp01((Mathf::Abs(a) - 90) / 90);
  // With a multiplier of 0.5, a drift of 60° gives 30°, 135° gives 101.25° (k is 0.5), and 180°
  // gives the full 180°.
  return a * m + (a - a * m) * k;
}

void CameraController::UpdateLookAngles(CarController& car, const CameraPreset& preset, float dt) {
  engine::Vector2 delta{0, 0};
  if (CarControllerInput* input = UserControl.Get()) {
    delta = input->ViewDelta();
    ManualRotation = input->ManualCameraRotation();
  }
  const engine::RigidBody* body = car.RB();
  const float h2 = body ? Flat(body->Velocity()).SqrMagnitude() : 0;
  // Hand input sets the angles and refills the timer. The hand-set view is then held while the
  // timer runs down, and only after that do the angles follow the car again.
  if (ManualRotation) {
    // The first hand movement starts from straight ahead; later ones add to the angles already
    // set.
    const bool holding = CameraWasRotatedByHand();
    const float baseYaw = holding ? TargetHorizontalRotation : 0;
    const float basePitch = holding ? TargetVerticalRotation : 0;
    TargetHorizontalRotation = baseYaw + delta.x;
    // Pitch is limited here for each preset, while yaw is limited only in UpdatePivots and only in
    // first person.
    TargetVerticalRotation =
        Mathf::Clamp(basePitch - delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    TimerAfterMouseMove = DellayAfterMouseMove;
  } else if (CameraWasRotatedByHand()) {
    // A parked car keeps the hand-set view.
    if (car.CurrentSpeed() > kMovingSpeed) TimerAfterMouseMove -= dt;
  } else {
    if (h2 > kStandingSpeedSqr && car.VehicleIsGrounded()) {
      // Rolling forward between about 0.32 m/s (the root of 0.1) and 1 m/s keeps the last yaw,
      // while a reverse gear turns the view at once.
      if (car.CurrentGear() < 0 || car.CurrentSpeed() > kMovingSpeed)
        TargetHorizontalRotation = AutomaticYaw(car, preset);
    } else {
      TargetHorizontalRotation = 0;
    }
    TargetVerticalRotation = 0;
  }
  const Quaternion target = RigTargetRotation(car, preset, h2);
  // This turns the whole rig with the car; the look angles set above reach the view through the
  // pivots.
  Owner().SetRotation(Quaternion::Lerp(Owner().Rotation(), target, preset.SetRotationSpeed * dt));
}

Quaternion CameraController::RigTargetRotation(CarController& car, const CameraPreset& preset,
                                               float horizontalSpeedSqr) const {
  const engine::SceneObject& carObject = car.Owner();
  if (preset.IsFirstPerson && car.FirstPersonCameraPos) return car.FirstPersonCameraPos->Rotation();
  if (preset.OnlyYRotation) return Quaternion::LookRotation(Flat(carObject.Forward()), Vector3::Up());
  const engine::RigidBody* body = car.RB();
  if (body && !car.VehicleIsGrounded() && car.CurrentSpeed() > kMovingSpeed &&
      horizontalSpeedSqr > kStandingSpeedSqr) {
    // In the air the rig looks where the car flies.
    return Quaternion::LookRotation(body->Velocity(), Vector3::Up());
  }
  Vector3 normal = Vector3::Zero();
  int grounded = 0, wheels = 0;
  for (const auto& wheelRef : car.Wheels) {
    const Wheel* wheel = wheelRef.Get();
    if (!wheel) continue;
    ++wheels;
    if (!wheel->IsGrounded()) continue;
    normal = normal + wheel->GetHit().normal;
    ++grounded;
  }
  // Only a car standing on every wheel drives on the surface under them. A car on its side whose
  // wheels touch a barrier's face is not riding a wall: leaning with it would roll the horizon.
  normal = grounded > 0 && grounded == wheels ? normal / static_cast<float>(grounded) : Vector3::Up();
  // Banked roads up to 30° keep the horizon level; a wall at 90° tilts the rig with the car.
  const float k = Mathf::Clamp01((Vector3::Angle(normal, Vector3::Up()) - 30) / 60);
  const Vector3 up = Vector3::Up() + (normal - Vector3::Up()) * k;
  return Quaternion::LookRotation(carObject.Forward(), up);
}

void CameraController::UpdatePivots(const CameraPreset& preset) {
  // Unscaled time keeps the pivots turning at the same pace when the time scale changes.
  const float f = engine::Time::UnscaledDeltaTime() * preset.SetRotationSpeed;
  if (engine::SceneObject* yaw = HorizontalRotation.Get()) {
    if (preset.IsFirstPerson) {
      if (Mathf::Abs(TargetHorizontalRotation) != preset.LookingBackLimitAngle) {
        const float c = Mathf::Clamp(TargetHorizontalRotation, -preset.LookingBackLimitAngle,
                                     preset.LookingBackLimitAngle);
        LimitedHorizontalRotation += (c - LimitedHorizontalRotation) * Mathf::Clamp01(f);
      }
      yaw->SetLocalRotation(Quaternion::AngleAxis(LimitedHorizontalRotation, Vector3::Up()));
      // The head leans sideways as it turns.
      const float lean =
          preset.LookingBackLimitAngle != 0
              ? LimitedHorizontalRotation * preset.LookingBackXOffset / preset.LookingBackLimitAngle
              : 0;
      // The lean is in proportion to the turn: half the limit angle gives half of
      // LookingBackXOffset.
      yaw->SetLocalPosition({lean, 0, 0});
    } else {
      yaw->SetLocalRotation(
          Quaternion::Lerp(yaw->LocalRotation(), Quaternion::Euler(0, TargetHorizontalRotation, 0), f));
    }
  }
  if (engine::SceneObject* pitch = VerticalRotation.Get())
    pitch->SetLocalRotation(
        Quaternion::Lerp(pitch->LocalRotation(), Quaternion::Euler(TargetVerticalRotation, 0, 0), f));
}

void CameraController::UpdateFieldOfView(CarController& car, const CameraPreset& preset, float speedFactor,
                                         float dt) {
  engine::Camera* camera = MainCamera.Get();
  if (!camera) return;
  // Boost widens the view only as far as the car is really accelerating, from 0 to 1.
  const float boost = car.InBoost() ? Mathf::Clamp01(car.CurrentAcceleration()) : 0;
  // With StandardFOV 60, BoostFOV 70, full boost, SpeedFOVOffset 10 and a speed factor of 0.5, the
  // target is 60 + 10 + 5 = 75.
  const float target = preset.StandardFOV + (preset.BoostFOV - preset.StandardFOV) * boost +
                       speedFactor * preset.SpeedFOVOffset;
  camera->fieldOfView += (target - camera->fieldOfView) * Mathf::Clamp01(preset.ChangeFovSpeed * dt);
}

void CameraController::LateFrame() {
  CarController* car = Car();
  CameraPreset* preset = ActivePreset();
  if (!car || !preset) return;
  const float dt = engine::Time::DeltaTime();

  if (preset->EnableRotation) {
    UpdateLookAngles(*car, *preset, dt);
  } else {
    TargetHorizontalRotation = 0;
    TargetVerticalRotation = 0;
    Owner().SetRotation(
        Quaternion::Lerp(Owner().Rotation(), Quaternion::Identity(), preset->SetRotationSpeed * dt));
  }
  UpdatePivots(*preset);

  const float q = Mathf::Clamp01(car->CurrentSpeed() / 100);
  Vector3 position = TargetPoint();
  if (preset->VelocityMultiplier > 0)
    position = position + car->Owner().Forward() * (preset->VelocityMultiplier * q);
  if (glideTime_ >= 0) {
    glideTime_ += dt;
    const float t = Mathf::Clamp01(glideTime_ / kSwitchGlideSeconds);
    position = Vector3::Lerp(glideFrom_, position, t * t * (3 - 2 * t));
    if (t >= 1) glideTime_ = -1;
  }
  Owner().SetPosition(position);

  UpdateFieldOfView(*car, *preset, q, dt);
  if (!SoftMoveCameraCoroutine && !CheckObstacles()) ApplyGForce();
  UpdateEffects();
}

bool CameraController::CheckObstacles() {
  const CameraPreset* preset = ActivePreset();
  engine::SceneObject* mount = CameraParentTransform.Get();
  if (!preset || !mount) return false;
  if (!preset->CheckObstacles) {
    mount->SetLocalPosition(LocalCameraPos + CurrentShakeCameraPos);
    return false;
  }
  const Vector3 origin = Owner().Position();
  const Vector3 offset = mount->Position() - origin;
  const float distance = offset.Magnitude();
  const Vector3 dir = distance < 1e-5f ? Vector3::Zero() : offset / distance;

  Hit = {};
  bool kept = false;
  const float length = RayDistance - kProbeStartOffset;
  engine::PhysicsWorld* world = engine::PhysicsWorld::Find(GetScene());
  if (world && distance >= 1e-5f && length > 0) {
    // Triggers are left out of the query so they never take one of the few hit slots.
    const int count =
        world->RaycastNonAlloc(origin + dir * kProbeStartOffset, dir, Hits.data(), kMaxObstacleHits, length,
                               ObstacleMask.value, engine::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
      const engine::RaycastHit& h = Hits[static_cast<size_t>(i)];
      const engine::Collider* collider = h.collider.Get();
      // Moving bodies such as cars do not push the camera.
      if (!collider || collider->isTrigger || h.rigidbody || collider->AttachedRigidbody()) continue;
      if (!kept || h.distance < Hit.distance) {
        Hit = h;
        kept = true;
      }
    }
  }
  if (kept) {
    mount->SetPosition(Vector3::MoveTowards(Hit.point, origin, DistanceToObstacle));
    KeepOutOfCar(*mount);
    return true;
  }
  mount->SetLocalPosition(LocalCameraPos + CurrentShakeCameraPos);
  return KeepOutOfCar(*mount);
}

bool CameraController::KeepOutOfCar(engine::SceneObject& mount) {
  CarController* car = Car();
  const CameraPreset* preset = ActivePreset();
  if (!car || !preset || preset->IsFirstPerson) return false;
  const engine::SceneObject& carObject = car->Owner();
  const engine::Bounds& bounds = car->Bounds();
  const Vector3 local = carObject.InverseTransformPoint(mount.Position()) - bounds.center;
  const Vector3 e = bounds.extents + Vector3{kOutsideCarMargin, kOutsideCarMargin, kOutsideCarMargin};
  if (Mathf::Abs(local.x) >= e.x || Mathf::Abs(local.y) >= e.y || Mathf::Abs(local.z) >= e.z) return false;
  // A wall pulled the camera into the car (backed up against it, or lying beside it): look from
  // just over the car's highest point instead, whichever way up the car lies.
  const Vector3 x = carObject.Right(), y = carObject.Up(), z = carObject.Forward();
  const float halfHeight = Mathf::Abs(x.y) * bounds.extents.x + Mathf::Abs(y.y) * bounds.extents.y +
                           Mathf::Abs(z.y) * bounds.extents.z;
  mount.SetPosition(carObject.TransformPoint(bounds.center) +
                    Vector3::Up() * (halfHeight + 2 * kOutsideCarMargin));
  return true;
}

void CameraController::ApplyGForce() {
  const CameraPreset* preset = ActivePreset();
  engine::SceneObject* mount = CameraParentTransform.Get();
  if (!preset || !mount || !preset->EnableGForceOffset) return;
  // The camera drops back while the car gains speed and swings forward while it brakes.
  const float m = CarSpeedDelta > 0 ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier;
  Vector3 local = mount->LocalPosition();
  // Shifts the mount relative to where it is, so its position must have been set afresh just
  // before, or the shifts would pile up. A delta of 0.2 with a multiplier of 2 moves it back by
  // 0.4.
  local.z -= CarSpeedDelta * m;
  mount->SetLocalPosition(local);
}

void CameraController::UpdateEffects() {
  const CameraPreset* preset = ActivePreset();
  CarController* car = Car();
  if (!preset || !car) return;
  if (!preset->EnableShake) {
    CurrentShakeCameraPos = Vector3::Zero();
    return;
  }
  const float speed = car->CurrentSpeed();
  float k = Mathf::Clamp01((speed - preset->MinSpeedForStartShake) /
                           (preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake));
  if (speed < preset->MinSpeedForStartShake) {
    // Back to rest at full shake speed.
    TargetShakeCameraPos = Vector3::Zero();
    k = 1;
  } else if ((CurrentShakeCameraPos - TargetShakeCameraPos).SqrMagnitude() < 1e-10f) {
    const float x =
        engine::Random::Presentation().Range(-preset->ShakeCameraRadius.x, preset->ShakeCameraRadius.x);
    const float y =
        engine::Random::Presentation().Range(-preset->ShakeCameraRadius.y, preset->ShakeCameraRadius.y);
    TargetShakeCameraPos = Vector3{x, y, 0} * k;
  }
  CurrentShakeCameraPos = Vector3::MoveTowards(CurrentShakeCameraPos, TargetShakeCameraPos,
                                               k * preset->ShakeSpeed * engine::Time::DeltaTime());
}

void CameraController::OnResetCar() {
  // The car has jumped: a point cached earlier this frame is stale.
  CurrentFrame = 0;
  glideTime_ = -1;
  Owner().SetPosition(TargetPoint());
  CameraPreset* preset = ActivePreset();
  CarController* car = Car();
  if (!preset || !car) return;
  // The car stands upright again at once: so does the view, level behind it, rather than turning
  // over from the roll it had before.
  if (!preset->EnableRotation) {
    Owner().SetRotation(Quaternion::Identity());
    return;
  }
  if (preset->IsFirstPerson && car->FirstPersonCameraPos)
    Owner().SetRotation(car->FirstPersonCameraPos->Rotation());
  else
    Owner().SetRotation(Quaternion::LookRotation(car->Owner().Forward(), Vector3::Up()));
  if (!CameraWasRotatedByHand()) UpdateActiveCamera(true);
}

}  // namespace Zavrin
