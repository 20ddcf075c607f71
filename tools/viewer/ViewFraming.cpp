#include "viewer/ViewFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace viewer {

namespace {

// Distance at which a sphere of this radius just fits both the vertical and horizontal field of view.
float FitDistance(float radius, float fieldOfView, float aspect) {
  const float halfV = fieldOfView * 0.5f * engine::Mathf::Deg2Rad;
  const float halfH = std::atan(std::tan(halfV) * aspect);
  return radius / std::sin(std::min(halfV, halfH));
}

}  // namespace

CameraPose FrameModel(const engine::Bounds& bounds, float fieldOfView, float aspect) {
  const engine::Vector3 center = bounds.center;
  const float radius = std::max(bounds.extents.Magnitude(), 0.1f);
  const engine::Vector3 direction = engine::Vector3{-0.75f, 0.38f, 1.0f}.Normalized();
  CameraPose pose;
  pose.position = center + direction * (FitDistance(radius, fieldOfView, aspect) * 0.98f);
  pose.rotation = engine::Quaternion::LookRotation(center - pose.position);
  pose.farClip = std::max(100.0f, radius * 20);
  return pose;
}

CameraPose FrameTrack(const engine::Bounds& bounds, float fieldOfView, float aspect) {
  const engine::Vector3 center = bounds.center;
  // Only the ground's extent matters: tall objects must not push the camera away.
  const float radius =
      std::max(std::sqrt(bounds.extents.x * bounds.extents.x + bounds.extents.z * bounds.extents.z), 1.0f);
  const float pitch = 55 * engine::Mathf::Deg2Rad;
  const engine::Vector3 direction{0, std::sin(pitch), -std::cos(pitch)};
  CameraPose pose;
  // The ground disc seen obliquely looks shorter than it is wide, so it fits closer than a sphere.
  pose.position = center + direction * (FitDistance(radius, fieldOfView, aspect) * 0.95f);
  pose.rotation = engine::Quaternion::LookRotation(center - pose.position);
  pose.farClip = std::max(1000.0f, radius * 6);
  return pose;
}

}  // namespace viewer
