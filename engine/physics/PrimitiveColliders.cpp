// Shape building of the primitive colliders.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {
// Floor for radii and half extents, so a zero size or scale still gives a shape with volume.
constexpr float kMinExtent = 1e-4f;
constexpr float kMargin = 0.04f;  // Bullet's usual; shrunk for thin boxes so it never eats the shape
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale, float& volume) {
  builtSize_ = size;
  // Absolute values let mirrored, negative scales work.
  const Vector3 half{std::max(std::fabs(size.x * scale.x) * 0.5f, kMinExtent),
                     std::max(std::fabs(size.y * scale.y) * 0.5f, kMinExtent),
                     std::max(std::fabs(size.z * scale.z) * 0.5f, kMinExtent)};
  auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // A half extent of 0.08 gives a margin of 0.02, while 1 keeps the full 0.04.
  shape->setMargin(std::min(kMargin, 0.25f * std::min({half.x, half.y, half.z})));
  volume = 8.0f * half.x * half.y * half.z;
  return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale, float& volume) {
  builtRadius_ = radius;
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 2, -3) becomes
  // 1.5.
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  const float r = std::max(std::fabs(radius) * s, kMinExtent);
  volume = 4.0f / 3.0f * Mathf::PI * r * r * r;
  return std::make_unique<btSphereShape>(r);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale, float& volume) {
  builtRadius_ = radius;
  builtHeight_ = height;
  builtDirection_ = direction;
  const int axis = std::clamp(direction, 0, 2);
  const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  // The two axes across the capsule; for axis 1 these are 2 and 0.
  const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = std::max(std::fabs(radius) * radial, kMinExtent);
  // Height includes both caps. Height 2 with radius 0.5 leaves a cylinder of 1; height 0.5 is
  // raised to 1, leaving a plain sphere.
  const float length = std::max(std::fabs(height) * s[axis], 2 * r);
  const float cylinder = length - 2 * r;
  volume = Mathf::PI * r * r * cylinder + 4.0f / 3.0f * Mathf::PI * r * r * r;
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  // Bullet's unsuffixed capsule runs along Y and takes the height without caps.
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

}  // namespace engine
