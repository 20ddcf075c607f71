/*
 * Drives a platform along a cosine path from its start position, on a clock advanced in each
 * physics step.
 */
#include "game/MovingPlatform.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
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

void MovingPlatform::PerPhysicsStep() {
  time_ += engine::Time::DeltaTime();
  const engine::Vector3 target = start_ + OffsetAt(time_);
  if (engine::RigidBody* body = Owner().GetComponent<engine::RigidBody>()) {
    body->MovePosition(target);
  } else {
    Owner().SetPosition(target);
  }
}

}  // namespace Zavrin
