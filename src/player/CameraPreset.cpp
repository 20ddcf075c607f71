/*
 * Turns a preset's authored marker poses into a camera mount pose for a given car size. Init
 * copies the markers' local poses into plain fields, so it has to run before the getters, which
 * blend those fields and never touch the markers.
 */
#include "player/CameraPreset.h"

#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"

namespace Zavrin {

namespace {
void DestroyMarker(engine::Ref<engine::SceneObject>& marker) {
  if (engine::SceneObject* o = marker.Get()) o->GetRuntime().Destroy(o);
}
}  // namespace

void CameraPreset::Init() {
  if (IsFirstPerson) {
    // The eye point comes from the car; the markers mean nothing here.
    DestroyMarker(MinCameraLocalPosition);
    DestroyMarker(MaxCameraLocalPosition);
    return;
  }
  if (engine::SceneObject* min = MinCameraLocalPosition.Get()) {
    GetMinLocalPosition = min->LocalPosition();
    GetMinLocalRotation = min->LocalRotation();
    DestroyMarker(MinCameraLocalPosition);
  }
  if (engine::SceneObject* max = MaxCameraLocalPosition.Get()) {
    GetMaxLocalPosition = max->LocalPosition();
    GetMaxLocalRotation = max->LocalRotation();
    DestroyMarker(MaxCameraLocalPosition);
  } else {
    // Copies what the min branch stored, so that branch has to come first.
    GetMaxLocalPosition = GetMinLocalPosition;
    GetMaxLocalRotation = GetMinLocalRotation;
  }
}

// The negated test also catches equal limits, which would divide by zero, and NaN limits.
float CameraPreset::SizeFactor(float targetSize) const {
  // A preset with no size range has one pose: the min pose.
  if (!(MaxTargetVehicleSize > MinTargetVehicleSize)) return 0;
  // With limits 5 and 40, size 12 gives 7 / 35 = 0.2; size 0 is raised to 5 and gives 0.
  const float s = engine::Mathf::Clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
  return engine::Mathf::Clamp01((s - MinTargetVehicleSize) / (MaxTargetVehicleSize - MinTargetVehicleSize));
}

engine::Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
  if (IsFirstPerson) return engine::Vector3::Zero();
  return GetMinLocalPosition + (GetMaxLocalPosition - GetMinLocalPosition) * SizeFactor(targetSize);
}

engine::Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
  if (IsFirstPerson) return engine::Quaternion::Identity();
  // Shares the position's factor, so both reach the max pose at the same car size.
  return engine::Quaternion::Lerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFactor(targetSize));
}

}  // namespace Zavrin
