#pragma once
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// One look of the player camera: where the camera mount sits for small and large cars, how the rig
// follows the car, and the field of view and shake it gets with speed.
struct CameraPreset {
  static constexpr const char* kTypeName = "CameraPreset";

  std::string PresetName;
  bool IsFirstPerson = false;  // at the car's FirstPersonCameraPos
  bool CheckObstacles = false;
  float LookingBackLimitAngle = 170;  // first person: largest head yaw, degrees
  float LookingBackXOffset = 0.15f;   // first person: sideways head shift at that yaw, metres
  // Markers whose local poses give the mount's pose for the smallest and the largest car; read and
  // destroyed by Init.
  engine::Ref<engine::SceneObject> MinCameraLocalPosition;
  engine::Ref<engine::SceneObject> MaxCameraLocalPosition;
  float MinTargetVehicleSize = 5;
  float MaxTargetVehicleSize = 40;
  float VelocityMultiplier = 0;  // metres of look-ahead at 100 m/s
  bool EnableGForceOffset = false;
  float AccelerationGForceMultiplier = 20;
  float BrakeGForceMultiplier = 10;
  float GForceLerp = 0.01f;  // per physics step
  bool EnableRotation = false;
  bool OnlyYRotation = false;
  float MinVerticalAngle = -15;
  float MaxVerticalAngle = 40;
  float SetRotationSpeed = 5;
  float AdditionalRotationMultiplier = 0.5f;  // share of the drift angle the camera turns by
  float StandardFOV = 60;
  float BoostFOV = 75;
  float SpeedFOVOffset = 30;  // extra degrees at 100 m/s
  float ChangeFovSpeed = 5;
  float SplitScreenFOVMultiplayer = 0.66f;
  bool EnableShake = true;
  engine::Vector2 ShakeCameraRadius{0.08f, 0.08f};
  float ShakeSpeed = 1;
  float MinSpeedForStartShake = 15;
  float MaxSpeedForMaxShake = 60;

  // Filled by Init from the markers.
  engine::Vector3 GetMinLocalPosition = engine::Vector3::Zero();
  engine::Quaternion GetMinLocalRotation = engine::Quaternion::Identity();
  engine::Vector3 GetMaxLocalPosition = engine::Vector3::Zero();
  engine::Quaternion GetMaxLocalRotation = engine::Quaternion::Identity();

  // Reads the min and max poses from the markers and destroys the markers. Without a max marker the
  // max pose is the min pose.
  void Init();
  // The mount's local pose for a car of `targetSize` metres: between the min and the max pose.
  engine::Vector3 GetLocalPosition(float targetSize) const;
  engine::Quaternion GetLocalRotation(float targetSize) const;

  static void Describe(engine::TypeBuilder<CameraPreset>& t) {
    t.Field("PresetName", &CameraPreset::PresetName)
        .Field("IsFirstPerson", &CameraPreset::IsFirstPerson)
        .Field("CheckObstacles", &CameraPreset::CheckObstacles)
        .Field("LookingBackLimitAngle", &CameraPreset::LookingBackLimitAngle)
        .Field("LookingBackXOffset", &CameraPreset::LookingBackXOffset)
        .Field("MinCameraLocalPosition", &CameraPreset::MinCameraLocalPosition)
        .Field("MaxCameraLocalPosition", &CameraPreset::MaxCameraLocalPosition)
        .Field("MinTargetVehicleSize", &CameraPreset::MinTargetVehicleSize)
        .Field("MaxTargetVehicleSize", &CameraPreset::MaxTargetVehicleSize)
        .Field("VelocityMultiplier", &CameraPreset::VelocityMultiplier)
        .Field("EnableGForceOffset", &CameraPreset::EnableGForceOffset)
        .Field("AccelerationGForceMultiplier", &CameraPreset::AccelerationGForceMultiplier)
        .Field("BrakeGForceMultiplier", &CameraPreset::BrakeGForceMultiplier)
        .Field("GForceLerp", &CameraPreset::GForceLerp)
        .Field("EnableRotation", &CameraPreset::EnableRotation)
        .Field("OnlyYRotation", &CameraPreset::OnlyYRotation)
        .Field("MinVerticalAngle", &CameraPreset::MinVerticalAngle)
        .Field("MaxVerticalAngle", &CameraPreset::MaxVerticalAngle)
        .Field("SetRotationSpeed", &CameraPreset::SetRotationSpeed)
        .Field("AdditionalRotationMultiplier", &CameraPreset::AdditionalRotationMultiplier)
        .Field("StandardFOV", &CameraPreset::StandardFOV)
        .Field("BoostFOV", &CameraPreset::BoostFOV)
        .Field("SpeedFOVOffset", &CameraPreset::SpeedFOVOffset)
        .Field("ChangeFovSpeed", &CameraPreset::ChangeFovSpeed)
        .Field("SplitScreenFOVMultiplayer", &CameraPreset::SplitScreenFOVMultiplayer)
        .Field("EnableShake", &CameraPreset::EnableShake)
        .Field("ShakeCameraRadius", &CameraPreset::ShakeCameraRadius)
        .Field("ShakeSpeed", &CameraPreset::ShakeSpeed)
        .Field("MinSpeedForStartShake", &CameraPreset::MinSpeedForStartShake)
        .Field("MaxSpeedForMaxShake", &CameraPreset::MaxSpeedForMaxShake);
  }

 private:
  // The blend factor for a car size, 0 at the min size and 1 at the max size.
  float SizeFactor(float targetSize) const;
};

}  // namespace Zavrin
