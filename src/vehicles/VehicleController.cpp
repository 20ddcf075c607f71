/*
 * Derives a vehicle's size, speed, drift angle, grounded state and visibility from its rigid body,
 * wheels and meshes. Creation places the centre of mass and measures the body box once; that
 * measurement also builds the trigger child for computer drivers and picks a mesh for visibility
 * when none is assigned. The physics step then refreshes the motion values, and the speed and
 * direction getters read that stored state. A reset is announced by events, which is how wheels
 * learn to drop their slip history.
 */
#include "vehicles/VehicleController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Debug.h"
#include "foundation/ActionExtentions.h"
#include "foundation/B.h"

namespace Zavrin {

namespace {
constexpr float kKmPerHourPerMps = 3.6f;
constexpr float kMilesPerHourPerMps = 2.2369363f;
constexpr double kVisibilityInterval = 0.5;  // seconds of game time between samples
constexpr float kResetLift = 2.0f;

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
    // The limit is on the squared horizontal speed, so it means 0.1 m/s; at or below it the
    // direction is too uncertain and the angle becomes 0. A local velocity of (3, 0, 4) gives
    // about 37 degrees.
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

void VehicleController::OnCollisionStay(const engine::Collision& collision) {
  ActionExtentions::SafeInvoke(CollisionStayAction, this, collision);
}

void VehicleController::ResetVehicle() {
  ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
  engine::SceneObject& self = Owner();
  engine::RigidBody* rb = rb_.Get();
  // Left-over velocities would carry the vehicle away from its new pose in the next physics step.
  if (rb) {
    rb->SetVelocity(engine::Vector3::Zero());
    rb->SetAngularVelocity(engine::Vector3::Zero());
  }
  // Keeping just the yaw drops pitch and roll, and the lift gives the body room to turn upright
  // above the ground.
  const float heading = self.Rotation().EulerAngles().y;
  const engine::Vector3 position = self.Position() + engine::Vector3::Up() * kResetLift;
  const engine::Quaternion upright = engine::Quaternion::AngleAxis(heading, engine::Vector3::Up());
  if (rb) {
    rb->SetPosition(position);
    rb->SetRotation(upright);
  } else {
    self.SetPositionAndRotation(position, upright);
  }
  ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

void VehicleController::RestoreVehicle() {
  // Repair lives in the damage controller; a vehicle without one has nothing to restore.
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
