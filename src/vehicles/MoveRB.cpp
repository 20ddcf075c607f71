/*
 * Shuttles a rigid body between two end points. OnStart turns them into world positions once, so a
 * parent that moves later does not carry the path along; PerPhysicsStep then walks the body
 * towards TargetPosition and swaps the target on arrival.
 */
#include "vehicles/MoveRB.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

namespace {
constexpr float kSamePoint = 1e-10f;  // squared distance that counts as having arrived

bool Same(const engine::Vector3& a, const engine::Vector3& b) { return (a - b).SqrMagnitude() < kSamePoint; }
bool Finite(const engine::Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

engine::RigidBody* MoveRB::RB() const { return rb_.Get(); }

void MoveRB::OnStart() {
  engine::SceneObject& self = Owner();
  engine::RigidBody* rb = GetComponent<engine::RigidBody>();
  if (!rb) {
    engine::log::Error("[{}] MoveRB without a RigidBody on its object: it moves nothing", self.Name());
    GetRuntime().Destroy(this);
    return;
  }
  // Both end points left at zero is a platform nobody placed: it would fly to the origin.
  if (StartPosition == engine::Vector3::Zero() && EndPosition == engine::Vector3::Zero()) {
    engine::log::Error("[{}] MoveRB without end points: it stays where it is", self.Name());
    GetRuntime().Destroy(this);
    return;
  }
  // With a NaN in an end point Same would stay false there, so the target would never swap.
  if (!Finite(StartPosition) || !Finite(EndPosition)) {
    engine::log::Error("[{}] MoveRB with an end point that is not a number: it stays where it is",
                       self.Name());
    GetRuntime().Destroy(this);
    return;
  }
  // Set only after the checks: a rejected component keeps an empty rb_, and PerPhysicsStep returns
  // at once.
  rb_ = rb;
  if (const engine::SceneObject* parent = self.Parent()) {
    GlobalStartPosition = parent->TransformPoint(StartPosition);
    GlobalEndPosition = parent->TransformPoint(EndPosition);
  } else {
    GlobalStartPosition = StartPosition;
    GlobalEndPosition = EndPosition;
  }
  rb->MovePosition(GlobalStartPosition);
  TargetPosition = GlobalEndPosition;
}

void MoveRB::PerPhysicsStep() {
  engine::RigidBody* rb = rb_.Get();
  if (!rb) return;
  const engine::Vector3 position = rb->Position();
  // The swap comes before the move, so the body heads back in the same step that finds it at the
  // end. MoveTowards stops at the target instead of overshooting, which lets so tight a test
  // succeed.
  if (Same(position, TargetPosition))
    TargetPosition = Same(TargetPosition, GlobalStartPosition) ? GlobalEndPosition : GlobalStartPosition;
  // At 10 m/s and a 0.02 s step the body moves 0.2 m; a speed that is not finite leaves it
  // standing.
  const float speed = std::isfinite(Speed) ? Speed : 0.0f;
  const engine::Vector3 next =
      engine::Vector3::MoveTowards(position, TargetPosition, speed * engine::Time::FixedDeltaTime());
  if (UseRBMovePosition) {
    rb->MovePosition(next);
  } else {
    rb->SetPosition(next);
  }
}

}  // namespace Zavrin
