#include "game/MovingPlatform.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

void MovingPlatform::OnStart() {
  start_ = Owner().Position();
  time_ = 0;
}

engine::Vector3 MovingPlatform::OffsetAt(double seconds) const {
  // The negated test catches NaN as well.
  if (!(Period > 0)) return engine::Vector3::Zero();  // a platform without a period stays put
  const double phase = 2.0 * 3.14159265358979323846 * seconds / Period;
  // With Travel.y = 4 and Period = 10, 2.5 s gives 2 m, 5 s the full 4 m, and 10 s is back at 0.
  return Travel * static_cast<float>(0.5 - 0.5 * std::cos(phase));
}

namespace {
// Rays across the underside that look for what the platform would come down on, and the gap it keeps.
constexpr int kSensorRows = 7;
constexpr float kClearance = 0.05f;  // metres
}  // namespace

bool MovingPlatform::SomethingBelow(float descent) const {
  const engine::Collider* own = Owner().GetComponent<engine::Collider>();
  const engine::RigidBody* body = Owner().GetComponent<engine::RigidBody>();
  if (!own) return false;
  const engine::Bounds b = own->GetBounds();
  const float bottom = b.center.y - b.extents.y;
  engine::RaycastHit hits[4];
  for (int i = 0; i < kSensorRows; ++i) {
    for (int j = 0; j < kSensorRows; ++j) {
      const float u = static_cast<float>(i) / (kSensorRows - 1) * 2 - 1;
      const float w = static_cast<float>(j) / (kSensorRows - 1) * 2 - 1;
      const engine::Vector3 from{b.center.x + u * b.extents.x, bottom - 0.01f, b.center.z + w * b.extents.z};
      const int n = engine::Physics::RaycastNonAlloc(
          from, engine::Vector3::Down(), hits, 4, descent + kClearance,
          engine::Physics::kDefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore);
      for (int k = 0; k < n; ++k) {
        const engine::RigidBody* other = hits[k].rigidbody.Get();
        if (other && other != body && !other->isKinematic) return true;
      }
    }
  }
  return false;
}

void MovingPlatform::PerPhysicsStep() {
  const double next = time_ + engine::Time::DeltaTime();
  const engine::Vector3 target = start_ + OffsetAt(next);
  const float descent = Owner().Position().y - target.y;
  // Coming down, it waits while a car (or anything else that moves) is underneath: a kinematic body
  // would press it through the ground.
  if (descent > 0 && SomethingBelow(descent)) return;
  time_ = next;
  if (engine::RigidBody* body = Owner().GetComponent<engine::RigidBody>()) {
    body->MovePosition(target);
  } else {
    Owner().SetPosition(target);
  }
}

}  // namespace Zavrin
