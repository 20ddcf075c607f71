#include "engine/physics/CharacterController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldBullet.h"

namespace engine {

struct CharacterController::Sweep {
  Vector3 normal;
  Vector3 point;
  float distance = 0;  // along the motion, from where the move started
};

namespace {
constexpr int kIterations = 4;
}

std::unique_ptr<btCollisionShape> CharacterController::BuildShape(const Vector3& scale, float& volume) {
  builtRadius_ = radius;
  builtHeight_ = height;
  const float r = std::max(std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.z)), 1e-3f);
  const float h = std::max(std::fabs(height * scale.y), 2 * r);
  volume = 0;
  return std::make_unique<btCapsuleShape>(r, h - 2 * r);
}

bool CharacterController::Walkable(const Vector3& normal) const {
  return normal.y >= std::cos((slopeLimit + 0.01f) * Mathf::Deg2Rad);
}

bool CharacterController::Cast(const Vector3& from, const Vector3& to, Sweep& hit) const {
  PhysicsWorld* w = World();
  const auto* shape = static_cast<const btConvexShape*>(NativeShape());
  if (!w || !shape) return false;
  const uint32_t mask = w->Settings().CollisionMask(Owner().Layer());
  // From a skin's width back (the controller rests that close to things, and a cast that starts
  // touching finds nothing) to a skin's width past the end (what is that close counts as touched).
  const Vector3 motion = to - from;
  const float length = motion.Magnitude();
  if (length < 1e-7f) return false;
  const float skin = std::max(skinWidth, 1e-3f);
  const Vector3 dir = motion / length;
  float fraction = 1;
  if (!w->SweepConvex(*shape, from - dir * skin, to + dir * skin, mask, this, hit.normal, fraction,
                      hit.point))
    return false;
  hit.distance = fraction * (length + 2 * skin) - skin;
  return true;
}

bool CharacterController::Slide(Vector3& pos, Vector3 remaining, const SlideRules& rules, uint32_t& flags) {
  const float skin = std::max(skinWidth, 1e-3f);
  const bool walls = rules.walls;
  for (int i = 0; i < kIterations; ++i) {
    const float length = remaining.Magnitude();
    if (length < 1e-6f) break;
    Sweep hit;
    if (!Cast(pos, pos + remaining, hit)) {
      pos += remaining;
      break;
    }
    // Up to the contact, keeping the skin gap.
    const float travel = std::clamp(hit.distance - skin, 0.0f, length);
    pos += remaining * (travel / length);
    Vector3 rest = remaining * (1.0f - travel / length);
    const Vector3 n = hit.normal;
    const bool walkable = Walkable(n);
    if (rules.land && (walkable || OnLedge(hit, rules.feet))) {
      flags |= kCollisionBelow;
      return true;
    }
    // When landing, what it cannot stand on is slid down like any steep surface (the cast meets only
    // surfaces facing the motion, so a downward pass never counts one as above).
    if (walkable) {
      flags |= kCollisionBelow;
    } else if (n.y < -0.5f) {
      flags |= kCollisionAbove;
    } else {
      flags |= kCollisionSides;
    }
    Vector3 against = n;
    if (walls && !walkable) {
      // Too steep to walk: it blocks like a vertical wall, so walking never climbs it.
      const Vector3 horizontal{n.x, 0, n.z};
      if (horizontal.SqrMagnitude() > 1e-8f) against = horizontal.Normalized();
    }
    const float into = Vector3::Dot(rest, against);
    if (into < 0) rest -= against * into;
    if (walls && !walkable) rest.y = std::min(rest.y, 0.0f);
    remaining = rest;
  }
  return false;
}

float CharacterController::HalfHeight() const {
  const auto* capsule = static_cast<const btCapsuleShape*>(NativeShape());
  return capsule ? capsule->getHalfHeight() + capsule->getRadius() : 0.0f;
}

// A contact on an edge has a tilted normal even when the surface past the edge is flat: look at the
// surface itself, just beyond the contact, and take a walkable ledge no higher than a step as ground.
bool CharacterController::OnLedge(const Sweep& hit, float feet) const {
  if (hit.point.y - feet > stepOffset + 1e-3f) return false;
  const Vector3 across{hit.normal.x, 0, hit.normal.z};
  if (across.SqrMagnitude() < 1e-8f) return false;
  const Vector3 probe = hit.point - across.Normalized() * 0.02f + Vector3::Up() * 0.05f;
  RaycastHit hits[4];
  const int count = World()->RaycastNonAlloc(probe, Vector3::Down(), hits, 4, 0.1f,
                                             World()->Settings().CollisionMask(Owner().Layer()),
                                             QueryTriggerInteraction::Ignore);
  for (int i = 0; i < count; ++i)
    if (hits[i].collider.Get() != this) return Walkable(hits[i].normal);
  return false;
}

uint32_t CharacterController::Move(const Vector3& delta) {
  SceneObject& self = Owner();
  PhysicsWorld* w = World();
  const Vector3 start = self.Position();
  if (!w || !IsActiveAndEnabled()) {
    self.SetPosition(start + delta);
    return flags_ = kCollisionNone;
  }
  if (!w->stepping_) w->Flush();
  if (!NativeShape() || delta.SqrMagnitude() < minMoveDistance * minMoveDistance) return flags_;

  const Vector3 offset = self.Rotation() * Vector3::Scale(self.LossyScale(), center);
  Vector3 pos = start + offset;
  uint32_t flags = kCollisionNone;
  const Vector3 horizontal{delta.x, 0, delta.z};
  // Step up first so low ledges are walked onto, then sideways, then down by as much again.
  const float stepUp = grounded_ && horizontal.SqrMagnitude() > 1e-12f ? std::max(stepOffset, 0.0f) : 0.0f;
  const float up = std::max(delta.y, 0.0f) + stepUp;
  if (up > 0) Slide(pos, Vector3::Up() * up, {}, flags);
  if (horizontal.SqrMagnitude() > 1e-12f) Slide(pos, horizontal, {.walls = true}, flags);
  const float down = std::max(-delta.y, 0.0f) + stepUp;
  const float feet = start.y + offset.y - HalfHeight();
  grounded_ = down > 0 && Slide(pos, Vector3::Down() * down, {.land = true, .feet = feet}, flags);
  flags_ = flags;

  self.SetPosition(pos - offset);
  poseP_ = self.Position();
  poseR_ = self.Rotation();
  if (btCollisionObject* o = object_.get()) {
    o->setWorldTransform(bt::Pose(pos, Quaternion::Identity()));
    w->bt_->world.updateSingleAabb(o);
  }
  const float dt = Time::DeltaTime();
  if (dt > 0) velocity_ = (poseP_ - start) / dt;
  return flags_;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  const float dt = Time::DeltaTime();
  if (!(dt > 0)) return grounded_;
  const Vector3 gravity = World() ? World()->Gravity() : Vector3{0, -9.81f, 0};
  verticalSpeed_ += gravity.y * dt;
  Move({speed.x * dt, verticalSpeed_ * dt, speed.z * dt});
  if (grounded_) verticalSpeed_ = 0;
  return grounded_;
}

}  // namespace engine
