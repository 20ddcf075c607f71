#pragma once
#include <array>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "game/InitializePlayer.h"
#include "player/CameraPreset.h"
#include "player/CarControllerInput.h"

namespace Zavrin {

// The player's camera rig. The component's object stands on the car and carries the rig's world
// rotation; below it the yaw pivot (HorizontalRotation), the pitch pivot (VerticalRotation) and the
// camera mount (CameraParentTransform) with the main camera. Each frame the rig follows the car's
// heading, slope, drift or jump, takes the player's hand look, keeps out of walls, widens the view
// with speed and boost, leans with acceleration and shakes at speed. The player cycles the presets;
// the choice is kept in the preference store.
class CameraController : public InitializePlayer {
 public:
  static constexpr int kMaxObstacleHits = 4;

  engine::Ref<CarControllerInput> UserControl;  // look input and the change-view command
  std::vector<CameraPreset> CameraPresets;
  engine::Ref<engine::SceneObject> HorizontalRotation;     // yaw pivot
  engine::Ref<engine::SceneObject> VerticalRotation;       // pitch pivot
  engine::Ref<engine::SceneObject> CameraParentTransform;  // camera mount
  engine::Ref<engine::Camera> MainCamera;                  // found or made by Initialize when empty
  float ChangeCameraSpeed = 5;                             // per second, gliding to a new preset pose
  float DellayAfterMouseMove = 5;                          // seconds of driving a hand-set view holds for
  engine::LayerMask ObstacleMask;
  float DistanceToObstacle = 0.1f;  // gap kept in front of a blocking surface
  // Split-screen viewports; only one player exists, so nothing reads them.
  engine::Vector2 CameraRectSize{1, 0.5f};
  engine::Vector2 CameraRectPosP1{0, 0.5f};
  engine::Vector2 CameraRectPosP2{0, 0};

  int ActivePresetIndex = -1;
  uint64_t CurrentFrame = 0;  // the frame TargetPoint was cached for; 0: nothing cached
  float TimerAfterMouseMove = 0;
  float TargetHorizontalRotation = 0;
  float LimitedHorizontalRotation = 0;  // first person: the head's current, limited yaw
  float TargetVerticalRotation = 0;
  engine::TaskHandle SoftMoveCameraCoroutine;
  float CarSpeedDelta = 0;  // filtered speed change per physics step
  float PrevCarSpeed = 0;
  int PlayerIndex = 0;
  float PreInitializedFOV = 0;  // the main camera's view before the rig took it over
  engine::Vector3 LocalCameraPos = engine::Vector3::Zero();  // mount pose without shake or obstacles
  engine::Vector3 CurrentShakeCameraPos = engine::Vector3::Zero();
  engine::Vector3 TargetShakeCameraPos = engine::Vector3::Zero();
  float RayDistance = 0;  // length of the obstacle probe
  engine::RaycastHit Hit;
  std::array<engine::RaycastHit, kMaxObstacleHits> Hits;
  bool ManualRotation = false;  // turned by hand this frame

  // Null while the preset list is empty.
  CameraPreset* ActivePreset();
  // Where the rig root stands: the car's eye point in first person, else the centre of its bounds.
  engine::Vector3 TargetPoint();
  // The preference key of the chosen preset: "CameraIndex" and the player number.
  std::string PresetPreferenceKey() const;
  // The car's size plus that of its trailer; 0 without a car.
  float TargetVehicleSize() const;

  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;
  void OnDestroy() override;
  void PerPhysicsStep() override;
  void LateFrame() override;
  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;
  engine::SceneObject* CameraMount() const override { return CameraParentTransform.Get(); }

  void SetNextCamera();
  void SoftMoveCamera() { SoftMoveCamera(true); }
  void SoftMoveCamera(bool needCheckObstacles);
  void UpdateActiveCamera(bool fastCameraRotation);
  void OnResetCar();
  // True when the camera was placed in front of an obstacle.
  bool CheckObstacles();
  void ApplyGForce();
  void UpdateEffects();

  static void Describe(engine::TypeBuilder<CameraController>& t) {
    t.Field("UserControl", &CameraController::UserControl)
        .Field("CameraPresets", &CameraController::CameraPresets)
        .Field("HorizontalRotation", &CameraController::HorizontalRotation)
        .Field("VerticalRotation", &CameraController::VerticalRotation)
        .Field("CameraParentTransform", &CameraController::CameraParentTransform)
        .Field("MainCamera", &CameraController::MainCamera)
        .Field("ChangeCameraSpeed", &CameraController::ChangeCameraSpeed)
        .Field("DellayAfterMouseMove", &CameraController::DellayAfterMouseMove)
        .Field("ObstacleMask", &CameraController::ObstacleMask)
        .Field("DistanceToObstacle", &CameraController::DistanceToObstacle)
        .Field("CameraRectSize", &CameraController::CameraRectSize)
        .Field("CameraRectPosP1", &CameraController::CameraRectPosP1)
        .Field("CameraRectPosP2", &CameraController::CameraRectPosP2);
  }

 private:
  bool CameraWasRotatedByHand() const { return TimerAfterMouseMove > 0; }
  bool CarHasEyePoint() const;
  void UpdateLookAngles(CarController& car, const CameraPreset& preset, float dt);
  float AutomaticYaw(CarController& car, const CameraPreset& preset) const;
  engine::Quaternion RigTargetRotation(CarController& car, const CameraPreset& preset,
                                       float horizontalSpeedSqr) const;
  // Moves the mount out of the car's bounds when an obstacle put it inside; true when it did.
  bool KeepOutOfCar(engine::SceneObject& mount);
  void UpdatePivots(const CameraPreset& preset);
  void UpdateFieldOfView(CarController& car, const CameraPreset& preset, float speedFactor, float dt);
  void FindOrCreateMainCamera();
  // Puts the main camera on the mount; a camera the scene brought goes back where it was on
  // unbinding, with its fly-through control if it had one.
  void MountMainCamera();
  void ReturnSceneCamera();
  void Unsubscribe();
  engine::Task SoftMoveCameraTask(bool needCheckObstacles);

  engine::Vector3 _TargetPoint = engine::Vector3::Zero();
  // The main camera's near clip before the rig took it over (0: not taken); the chase views use it.
  float preInitializedNearClip_ = 0;
  // Where a scene's own camera stood before the rig took it (its parent may be the scene root).
  bool sceneCameraTaken_ = false;
  engine::Ref<engine::SceneObject> sceneCameraParent_;
  engine::Vector3 sceneCameraPosition_ = engine::Vector3::Zero();
  engine::Quaternion sceneCameraRotation_ = engine::Quaternion::Identity();
  bool sceneCameraFlew_ = false;
  // Guards UpdateActiveCamera against presets that all skip themselves.
  int skippedPresets_ = 0;
  engine::Ref<CarController> subscribedCar_;          // holds our OnConnectTrailer subscription
  engine::Ref<VehicleController> subscribedVehicle_;  // holds our AfterResetVehicleAction one
  // The glide from the car the rig left to the one it was bound to next.
  static constexpr float kSwitchGlideSeconds = 0.8f;
  engine::Ref<VehicleController> lastVehicle_;
  engine::Vector3 glideFrom_ = engine::Vector3::Zero();
  float glideTime_ = -1;                             // seconds into the glide; negative when not gliding
  engine::Ref<CarControllerInput> subscribedInput_;  // holds our OnChangeViewAction one
};

}  // namespace Zavrin
