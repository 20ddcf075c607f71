#include "vehicles/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "damage/IGlassShardsSound.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Debug.h"
#include "foundation/ActionExtentions.h"
#include "foundation/B.h"

namespace Zavrin {

namespace {
constexpr float kKmPerHourPerMps = 3.6f;
constexpr float kMilesPerHourPerMps = 2.2369363f;
constexpr double kVisibilityInterval = 0.5;  // seconds of game time between samples
constexpr float kResetLift = 2.0f;
// Falling off the world's edge: how far below the lowest ground the world ends, how high above its
// spot a vehicle is put back, how far down a reset looks for ground, and how often the poses it goes
// back to are taken and the world's bottom is looked at again while in the air.
constexpr float kBelowTheWorld = 5.0f;
constexpr float kPutBackLift = 0.3f;
constexpr float kGroundSearch = 100.0f;
constexpr double kPoseInterval = 0.5;
constexpr double kKillHeightInterval = 1.0;
constexpr float kUprightCosine = 0.8f;

bool Finite(const engine::Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Signed angle about +y from +z to a unit direction in the horizontal plane. Straight back counts as
// a turn to the left (-180), so only a real turn to the right is positive.
float SignedAngleFromForward(const engine::Vector3& direction) {
  const engine::Vector3 forward = engine::Vector3::Forward();
  const float lengths = std::sqrt(direction.SqrMagnitude() * forward.SqrMagnitude());
  if (lengths < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. The sign
  // comes from the cross product: direction (1, 0, 0) has a y part of +1 and gives +90, (-1, 0, 0)
  // gives -90.
  const float cosine = engine::Mathf::Clamp(engine::Vector3::Dot(forward, direction) / lengths, -1.0f, 1.0f);
  const float angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
  const float turn = engine::Vector3::Dot(engine::Vector3::Up(), engine::Vector3::Cross(forward, direction));
  return turn > 0 ? angle : -angle;
}
}  // namespace

void VehicleController::OnCreate() {
  rb_ = GetComponent<engine::RigidBody>();
  if (!rb_) engine::log::Error("[{}] VehicleController without a RigidBody on its object", Owner().Name());

  if (!COM) {
    engine::log::Error("[{}] VehicleController without COM: the centre of mass stays where the shapes put it",
                       Owner().Name());
  } else if (rb_) {
    // LocalPosition is relative to COM's parent, so COM has to sit directly under this object, or
    // under one with the same frame, to mean the same point to the body.
    rb_->SetCenterOfMass(COM->LocalPosition());
  }

  MeasureBounds();
}

void VehicleController::MeasureBounds() {
  engine::SceneObject& self = Owner();
  // Measured in the vehicle's own axes, so the box does not grow with the heading.
  const engine::Quaternion rotation = self.Rotation();
  // Renderer bounds follow the world axes: a 4 by 2 m body turned 45 degrees would measure about
  // 4.24 by 4.24 m. The turn is temporary, so both exits of this method restore the old rotation.
  self.SetRotation(engine::Quaternion::Identity());

  const bool hasBaseViews = !BaseViews.empty();
  std::vector<engine::MeshRenderer*> renderers;
  GetComponentsInChildren<engine::MeshRenderer>(renderers);
  if (renderers.empty()) {
    engine::log::Error("[{}] VehicleController without any MeshRenderer: its size is unknown", self.Name());
    self.SetRotation(rotation);
    return;
  }

  engine::Bounds box = renderers.front()->Bounds();
  engine::MeshRenderer* largest = nullptr;
  float largestSize = -1;
  for (engine::MeshRenderer* renderer : renderers) {
    const engine::Bounds b = renderer->Bounds();
    box.Encapsulate(b);
    if (!hasBaseViews) {
      const float sqrSize = b.Size().SqrMagnitude();
      if (sqrSize > largestSize) {  // a later renderer wins only when strictly larger
        largestSize = sqrSize;
        largest = renderer;
      }
    }
  }

  // Has to run before the rotation is restored, because the box centre was measured with the
  // vehicle unrotated.
  bounds_.center = self.InverseTransformPoint(box.center);
  bounds_.extents = box.extents;
  const engine::Vector3 sides = box.Size();
  size_ = std::max(sides.x, std::max(sides.y, sides.z));

  // Computer drivers look for this box on their obstacle layer.
  engine::SceneObject* detection = self.GetScene().CreateObject(kAiDetectionColliderName, &self);
  // With no offset of its own the child shares the vehicle's frame, so bounds_.center can serve
  // directly as the trigger's centre.
  detection->SetLocalPosition(engine::Vector3::Zero());
  detection->SetLocalRotation(engine::Quaternion::Identity());
  const GameSettings* settings = B::GameSettings();
  detection->SetLayer(settings ? static_cast<int>(settings->LayerForAiDetection) : 0);
  auto* trigger = detection->AddComponent<engine::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = sides;
  trigger->center = bounds_.center;

  if (!hasBaseViews && largest) BaseViews = {largest};

  self.SetRotation(rotation);
}

void VehicleController::PerPhysicsStep() {
  engine::RigidBody* rb = rb_.Get();
  const engine::Vector3 velocity = rb ? rb->Velocity() : engine::Vector3::Zero();
  if (!Finite(velocity)) {
    // A broken body must not spread its numbers to everything that reads the speed.
    if (!reportedBadVelocity_) engine::log::Error("[{}] vehicle velocity is not a number", Owner().Name());
    reportedBadVelocity_ = true;
    currentSpeed_ = 0;
    prevVelocityAngle_ = velocityAngle_;
    velocityAngle_ = 0;
  } else {
    currentSpeed_ = velocity.Magnitude();
    prevVelocityAngle_ = velocityAngle_;
    engine::Vector3 local = Owner().InverseTransformDirection(velocity);
    local.y = 0;
    if (local.x * local.x + local.z * local.z > 0.01f) {
      velocityAngle_ = SignedAngleFromForward(local.Normalized());
    } else {
      velocityAngle_ = 0;
    }
  }

  bool grounded = false;
  for (const engine::Ref<Wheel>& wheel : Wheels) {
    if (Wheel* w = wheel.Get(); w && w->IsGrounded()) grounded = true;  // every wheel is asked
  }
  vehicleIsGrounded_ = grounded;

  if (!rb || rb->isKinematic) return;
  RecordGroundedPose();
  if (grounded) return;
  const double now = engine::Time::FixedTime();
  if (!killHeightKnown_ || now - killHeightTime_ > kKillHeightInterval) RefreshKillHeight();
  // Below the cached bottom: look again (ground may have been added since) before acting on it.
  if (Owner().Position().y < killHeight_) {
    RefreshKillHeight();
    if (Owner().Position().y < killHeight_) ResetVehicle();
  }
}

void VehicleController::RecordGroundedPose() {
  for (const engine::Ref<Wheel>& wheel : Wheels) {
    const Wheel* w = wheel.Get();
    if (w && !w->IsDead() && !w->IsGrounded()) return;
  }
  if (!vehicleIsGrounded_) return;
  const engine::SceneObject& self = Owner();
  if (self.Up().y < kUprightCosine) return;
  const double now = engine::Time::FixedTime();
  if (groundedPoseCount_ > 0 && now - groundedPoses_[0].time < kPoseInterval) return;
  groundedPoses_[1] = groundedPoses_[0];
  groundedPoses_[0] = {self.Position(), self.Rotation().EulerAngles().y, now};
  groundedPoseCount_ = std::min(groundedPoseCount_ + 1, 2);
}

void VehicleController::RefreshKillHeight() {
  killHeightTime_ = engine::Time::FixedTime();
  killHeightKnown_ = true;
  colliderScratch_.clear();
  GetScene().FindObjectsOfType(colliderScratch_);
  bool any = false;
  float lowest = 0;
  for (const engine::Collider* c : colliderScratch_) {
    if (!c->IsActiveAndEnabled() || c->isTrigger) continue;
    const engine::RigidBody* body = c->AttachedRigidbody();
    if (body && !body->isKinematic) continue;  // only what stays where it is makes the world
    const engine::Bounds b = c->GetBounds();
    if (b.extents.SqrMagnitude() == 0) continue;  // not in the world yet
    const float bottom = b.center.y - b.extents.y;
    if (!std::isfinite(bottom)) continue;
    lowest = any ? std::min(lowest, bottom) : bottom;
    any = true;
  }
  killHeight_ = any ? lowest - kBelowTheWorld : -engine::Mathf::Infinity;
}

float VehicleController::KillHeight() {
  RefreshKillHeight();
  return killHeight_;
}

bool VehicleController::IsOffTheWorld() {
  if (Owner().Position().y < KillHeight()) return true;
  if (vehicleIsGrounded_) return false;
  // In the air with nothing under it anywhere near.
  engine::RaycastHit hits[8];
  const engine::Vector3 from = Owner().TransformPoint(bounds_.center);
  const int n = engine::Physics::RaycastNonAlloc(from, engine::Vector3::Down(), hits, 8, kGroundSearch,
                                                 engine::Physics::kDefaultRaycastLayers,
                                                 engine::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    if (hits[i].rigidbody.Get() != rb_.Get()) return false;
  }
  return true;
}

bool VehicleController::SafePlace(engine::Vector3& position, float& heading) {
  const engine::Vector3 from = groundedPoseCount_ > 0 ? groundedPoses_[0].position : Owner().Position();
  std::vector<engine::SceneObject*> respawns;
  GetScene().FindObjectsWithTag("Respawn", respawns);
  const engine::SceneObject* nearest = nullptr;
  float nearestDistance = 0;
  for (const engine::SceneObject* o : respawns) {
    if (!o->ActiveInHierarchy()) continue;
    const engine::Vector3 d = o->Position() - from;
    const float distance = d.x * d.x + d.z * d.z;
    if (!nearest || distance < nearestDistance) {
      nearest = o;
      nearestDistance = distance;
    }
  }
  if (nearest) {
    position = nearest->Position();
    heading = nearest->Rotation().EulerAngles().y;
    return true;
  }
  if (groundedPoseCount_ == 0) return false;
  // The older pose: the newest may be right at the edge it went over.
  const GroundedPose& pose = groundedPoses_[groundedPoseCount_ - 1];
  position = pose.position;
  heading = pose.heading;
  return true;
}

void VehicleController::LateFrame() {
  if (ShowBoundsGizmo) DrawDebug();
}

bool VehicleController::VehicleIsVisible() {
  const double now = engine::Time::GameTime();
  // Wheels ask in every frame, so the meshes are scanned only once more than half a second has
  // passed, and the stored answer serves in between. One visible mesh is enough.
  if (now - LastCheckVisibleTime > kVisibilityInterval) {
    _VehicleIsVisible = false;
    for (const engine::Ref<engine::MeshRenderer>& view : BaseViews) {
      if (engine::MeshRenderer* r = view.Get(); r && r->IsVisible()) {
        _VehicleIsVisible = true;
        break;
      }
    }
    LastCheckVisibleTime = static_cast<float>(now);
  }
  return _VehicleIsVisible;
}

float VehicleController::SpeedInHour() const {
  const GameSettings* settings = B::GameSettings();
  const bool km = !settings || settings->EnumMeasurementSystem == MeasurementSystem::KM;
  return currentSpeed_ * (km ? kKmPerHourPerMps : kMilesPerHourPerMps);
}

int VehicleController::VehicleDirection() const {
  // Tested first because velocityAngle_ falls back to 0 when the vehicle is nearly still, which
  // would otherwise read as moving forwards.
  if (currentSpeed_ < 1) return 0;
  return std::fabs(velocityAngle_) < 90 ? 1 : -1;
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionAction, this, collision);
}

namespace {

engine::Component* FindOfType(const engine::SceneObject& o, const engine::TypeInfo& type) {
  if (!o.ActiveInHierarchy()) return nullptr;
  for (size_t i = 0; i < o.ComponentCount(); ++i) {
    engine::Component* c = o.ComponentAt(i);
    if (!c->IsDestroying() && c->Type() && c->Type()->IsA(type)) return c;
  }
  for (size_t i = 0; i < o.ChildCount(); ++i)
    if (engine::Component* c = FindOfType(*o.Child(i), type)) return c;
  return nullptr;
}

}  // namespace

Zavrin::VehicleSFX* VehicleController::VehicleSFX() {
  static const engine::TypeInfo* type = nullptr;
  if (!type) type = engine::TypeRegistry::Global().Find("VehicleSFX");
  if (!type || !type->self) return nullptr;
  engine::Component* sfx = _VehicleSFX.Get();
  if (!sfx || sfx->IsDestroying()) {
    sfx = FindOfType(Owner(), *type);
    _VehicleSFX = engine::Ref<engine::Component>(sfx);
  }
  return sfx ? static_cast<Zavrin::VehicleSFX*>(type->self(sfx)) : nullptr;
}

IGlassShardsSound* VehicleController::DamageGlassShardsSound() {
  return Owner().GetComponentInChildren<IGlassShardsSound>(true);
}

void VehicleController::OnCollisionStay(const engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

void VehicleController::ResetVehicle() {
  ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
  engine::SceneObject& self = Owner();
  engine::RigidBody* rb = rb_.Get();
  if (rb) {
    rb->SetVelocity(engine::Vector3::Zero());
    rb->SetAngularVelocity(engine::Vector3::Zero());
  }
  float heading = self.Rotation().EulerAngles().y;
  engine::Vector3 position = self.Position() + engine::Vector3::Up() * kResetLift;
  engine::Vector3 safe;
  float safeHeading = 0;
  if (IsOffTheWorld() && SafePlace(safe, safeHeading)) {
    position = safe + engine::Vector3::Up() * kPutBackLift;
    heading = safeHeading;
  }
  const engine::Quaternion upright = engine::Quaternion::AngleAxis(heading, engine::Vector3::Up());
  position = ClearOfWalls(position, upright);
  if (rb) {
    rb->SetPosition(position);
    rb->SetRotation(upright);
  } else {
    self.SetPositionAndRotation(position, upright);
  }
  ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

engine::Vector3 VehicleController::ClearOfWalls(engine::Vector3 position,
                                                const engine::Quaternion& upright) const {
  // A car reset beside a wall would come down on its top or lean on it: moved out from whatever
  // stands within its footprint, looked for by rays out from its middle at wheel and waist height
  // above the ground it comes down on.
  constexpr float kMargin = 0.2f;
  constexpr float kHeights[] = {0.3f, 0.8f};
  constexpr int kPasses = 2;
  const engine::Vector3 centre = upright * bounds_.center;
  engine::RaycastHit hits[8];
  auto nearest = [&](const engine::Vector3& from, const engine::Vector3& direction, float reach) {
    const int n = engine::Physics::RaycastNonAlloc(from, direction, hits, 8, reach,
                                                   engine::Physics::kDefaultRaycastLayers,
                                                   engine::QueryTriggerInteraction::Ignore);
    float best = reach;
    for (int i = 0; i < n; ++i)
      if (hits[i].rigidbody.Get() != rb_.Get()) best = std::min(best, hits[i].distance);
    return best;
  };
  for (int pass = 0; pass < kPasses; ++pass) {
    engine::Vector3 from = position + centre;
    const float drop = nearest(from, engine::Vector3::Down(), kGroundSearch);
    if (drop >= kGroundSearch) return position;
    const float groundY = from.y - drop;
    engine::Vector3 push;
    for (int axis = 0; axis < 2; ++axis) {
      const engine::Vector3 dir =
          upright * (axis == 0 ? engine::Vector3::Right() : engine::Vector3::Forward());
      const float reach = (axis == 0 ? bounds_.extents.x : bounds_.extents.z) + kMargin;
      float back = 0, on = 0;  // how far into the footprint something stands ahead and behind
      for (float height : kHeights) {
        from.y = groundY + height;
        back = std::max(back, reach - nearest(from, dir, reach));
        on = std::max(on, reach - nearest(from, dir * -1.0f, reach));
      }
      // A gap narrower than the car on this axis: nothing to gain by moving along it.
      if (back > 0 && on > 0) continue;
      push = push + dir * (on - back);
    }
    if (push.SqrMagnitude() == 0) return position;
    position = position + push;
  }
  return position;
}

void VehicleController::RestoreVehicle() {
  // Repair lives in the damage controller; a vehicle without one has nothing to restore.
  if (VehicleDamageController* damage = GetComponent<VehicleDamageController>()) {
    damage->RestoreCar();
    return;
  }
  engine::log::ErrorText("VehicleDamageController component not found");
}

void VehicleController::DrawDebug() {
  const engine::SceneObject& self = Owner();
  const engine::Vector3 c = bounds_.center;
  const engine::Vector3 e = bounds_.extents;
  engine::Vector3 corners[8];
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the signs of x, y and z: corner 5 is 101 in binary, so +x, -y, +z.
    const engine::Vector3 local{c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y),
                                c.z + ((i & 4) ? e.z : -e.z)};
    corners[i] = self.TransformPoint(local);
  }
  const engine::Color color = engine::Color::Green();
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Going only from a clear bit to the corner with that bit set draws the 12 edges once each;
      // corner 0 links to 1, 2 and 4.
      if (!(i & bit)) engine::Debug::DrawLine(corners[i], corners[i | bit], color);
    }
  }
}

}  // namespace Zavrin
