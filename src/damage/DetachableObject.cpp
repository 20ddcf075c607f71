/*
 * Takes a vehicle panel through three states: fitted, loose on a hinge, and detached as debris.
 * SetDamageForce or a zero LooseForce leads to SetAsLoose, which gives the panel its own rigid
 * body and, where it can, a hinge to the car. PerFrame then stiffens the hinge with speed and
 * decides when to call BreakOff, which a breaking joint also calls. RestoreObject returns to the
 * fitted state from what OnStart saved, so OnStart must have run first. The flags isLoose_ and
 * isDetached_ keep each change from happening twice.
 */
#include "damage/DetachableObject.h"

#include <cmath>

#include "engine/assets/LayerTable.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "foundation/ActionExtentions.h"
#include "foundation/MathExtentions.h"

namespace Zavrin {

namespace {

// The rigid body of the highest ancestor that has one: the car's body, not a nested part's.
engine::RigidBody* TopBodyAbove(const engine::SceneObject& self) {
  // Overwritten at each ancestor with a body, so the last one found is the highest. The search
  // starts at the parent, so the panel's own body is not considered.
  engine::RigidBody* found = nullptr;
  for (const engine::SceneObject* o = self.Parent(); o; o = o->Parent())
    if (auto* rb = o->GetComponent<engine::RigidBody>()) found = rb;
  return found;
}

}  // namespace

void DetachableObject::OnStart() {
  engine::SceneObject& self = Owner();
  TR = &self;
  DestroyableChilds.clear();
  std::vector<DamageableObject*> parts;
  self.GetComponentsInChildren<DamageableObject>(parts, false);
  for (DamageableObject* p : parts) DestroyableChilds.emplace_back(p);
  CollidersWithState.clear();
  std::vector<engine::Collider*> colliders;
  self.GetComponentsInChildren<engine::Collider>(colliders, true);
  // The enabled state is saved with each collider because later steps switch them all off or on,
  // and a restore must bring back the ones that began disabled.
  for (engine::Collider* c : colliders) CollidersWithState.emplace_back(c, c->Enabled());

  ParentBody = TopBodyAbove(self);
  VehicleDamageController = nullptr;
  Vehicle = nullptr;
  // Unlike the body search, this stops at the nearest ancestor that receives damage, and looks for
  // the vehicle on that same object only.
  for (engine::SceneObject* o = self.Parent(); o; o = o->Parent()) {
    if (auto* receiver = o->GetComponent<ICollisionDamageReceiver>()) {
      VehicleDamageController = receiver;
      Vehicle = o->GetComponent<IDamageVehicle>();
      break;
    }
  }

  // The fitted pose and parent are saved before SetAsLoose may run below, since that can take the
  // panel off its parent.
  initialPos_ = self.LocalPosition();
  InitialRot = self.LocalRotation();
  InitialParent = self.Parent();

  LooseHealth = LooseForce;
  if (LooseForce == 0) SetAsLoose();
}

// With a LooseForce of 100, hits of 60 and 50 loosen the panel under UseLoseHealth (100, 40, -10),
// but neither does without it, as each hit must then reach 100 alone. A negative LooseForce makes
// the panel immune to hits.
void DetachableObject::SetDamageForce(float force) {
  if (isLoose_ || LooseForce <= 0) return;
  if (!std::isfinite(force)) {
    // One broken hit must not shake a panel off for good, nor leave LooseHealth unusable.
    engine::log::Error("[{}] damage force that is not a finite number was ignored", Owner().Name());
    return;
  }
  if (UseLoseHealth) {
    LooseHealth -= force;
    if (LooseHealth <= 0) SetAsLoose();
  } else if (force >= LooseForce) {
    SetAsLoose();
  }
}

void DetachableObject::SetAsLoose() {
  if (isLoose_) return;
  isLoose_ = true;
  engine::SceneObject& self = Owner();
  engine::RigidBody* rb = self.GetComponent<engine::RigidBody>();
  if (!rb) rb = self.AddComponent<engine::RigidBody>();
  RB = rb;
  rb->mass = Mass;
  rb->drag = Drag;
  rb->angularDrag = AngularDrag;

  // Keeps the hanging panel from colliding until BreakOff switches the colliders on again.
  if (DisableCollidersBeetwenLoseAndDetach)
    for (auto& [collider, enabled] : CollidersWithState)
      if (collider) collider->SetEnabled(false);

  engine::RigidBody* body = ParentBody.Get();
  // An id that is set but no longer resolves means the body was destroyed; an unset id means there
  // never was one, which is no error.
  if (!body && !ParentBody.Id().IsNone()) {
    engine::log::Error("[{}] the body this panel hangs on is gone; the panel falls free", self.Name());
  }
  if (body) {
    body->mass -= Mass;
    // The panel starts with the speed the car has at that point, spin included, so it doesn't jerk
    // when it comes loose.
    rb->SetVelocity(body->GetPointVelocity(self.Position()));
    rb->SetAngularVelocity(body->AngularVelocity());
    // With a body but no joints no hinge is made, and the next PerFrame finds none and breaks the
    // panel off.
    if (!Joints.empty()) {
      // Drawn from the simulation's generator, so the choice follows the run's seed.
      chosenJoint =
          Joints[static_cast<size_t>(engine::Random::Simulation().Range(0, static_cast<int>(Joints.size())))];
      auto* hinge = self.AddComponent<engine::HingeJoint>();
      hinge->connectedBody = body;
      hinge->autoConfigureConnectedAnchor = false;
      hinge->anchor = chosenJoint.hingeAnchor;
      hinge->axis = chosenJoint.hingeAxis;
      // The hinge point as the car's body sees it: the panel is still where it was fitted, so for a
      // panel straight under the body this is its fitted position plus the anchor.
      hinge->connectedAnchor =
          body->Owner().InverseTransformPoint(self.TransformPoint(chosenJoint.hingeAnchor));
      hinge->enableCollision = false;
      hinge->useLimits = chosenJoint.useLimits;
      hinge->limits = {chosenJoint.minLimit, chosenJoint.maxLimit, chosenJoint.bounciness};
      hinge->useSpring = chosenJoint.useSpring;
      hinge->spring = {chosenJoint.springForce, chosenJoint.springDamper, chosenJoint.springTargetPosition};
      hinge->breakForce = BreakForce;
      hinge->breakTorque = engine::Mathf::Infinity;
      hinge_ = hinge;
      // Kept in the parent's space, so the car's own movement doesn't count as the hinge
      // stretching.
      if (engine::SceneObject* parent = self.Parent())
        OnStartJointPos = parent->InverseTransformPoint(self.TransformPoint(chosenJoint.hingeAnchor));
    }
  } else {
    self.SetParent(nullptr, true);
  }
  ActionExtentions::SafeInvoke(OnLoseAction);
}

bool DetachableObject::HingeIsTooFar() const {
  engine::HingeJoint* hinge = Hinge();
  if (!hinge || hinge->IsDestroying()) return true;
  const engine::SceneObject* parent = Owner().Parent();
  if (!parent) return false;
  const engine::Vector3 now = Owner().TransformPoint(chosenJoint.hingeAnchor);
  const engine::Vector3 start = parent->TransformPoint(OnStartJointPos);
  return (now - start).SqrMagnitude() > 0.25f;
}

void DetachableObject::PerFrame() {
  if (!isLoose_ || isDetached_) return;
  // Parts on the panel die once, on the first frame after it comes loose.
  if (!ChildsIsDestroyed) {
    for (auto& child : DestroyableChilds)
      if (child) child->Kill();
    ChildsIsDestroyed = true;
  }

  engine::HingeJoint* hinge = Hinge();
  if (hinge && hinge->IsDestroying()) hinge = nullptr;
  if (hinge && !hinge->connectedBody.Id().IsNone() && !hinge->connectedBody) {
    // The body it hung on went away under it: nothing holds the panel any more.
    if (!lostBodyLogged_)
      engine::log::Error("[{}] the body this panel's hinge hangs on is gone; the panel falls off",
                         Owner().Name());
    lostBodyLogged_ = true;
    BreakOff();
    return;
  }

  const bool tooFar = HingeIsTooFar();
  if (hinge && chosenJoint.UseDetachSpeed) {
    const IDamageVehicle* vehicle = Vehicle.Get();
    const float speed = vehicle ? vehicle->DamageCurrentSpeed() : 0.0f;
    // The force grows linearly up to maxDetachSpeed: at 10 of 20, with forces 100 and 300, it is
    // 200. A zero maximum is handled apart to avoid dividing by it.
    const float a = chosenJoint.maxDetachSpeed == 0
                        ? 0.0f
                        : MathExtentions::Clamp(speed / chosenJoint.maxDetachSpeed, 0.0f, 1.0f);
    // The product is negative only when the car moves against the joint's direction; standing
    // still or having no vehicle gives 0 and counts as moving with it.
    const int d = chosenJoint.carDirection * (vehicle ? vehicle->DamageVehicleDirection() : 0);
    engine::JointSpring spring = hinge->spring;
    spring.spring = chosenJoint.springForce + a * (chosenJoint.springForceMaxSpeed - chosenJoint.springForce);
    spring.targetPosition =
        d >= 0 ? chosenJoint.springTargetPositionMaxSpeed : chosenJoint.springTargetPosition;
    hinge->spring = spring;
    hinge->useSpring = true;
    // The time above the speed limit must be unbroken, since the timer goes back to 0 once the car
    // slows or turns its direction. Too great a distance ends the wait at once.
    if (speed > chosenJoint.maxDetachSpeed && d >= 0) {
      DetachTimer += engine::Time::DeltaTime();
      if (DetachTimer >= chosenJoint.DetachTime || tooFar) BreakOff();
      return;
    }
    DetachTimer = 0;
  }
  if (tooFar) BreakOff();
}

void DetachableObject::OnJointBreak(float /*breakForce*/) { BreakOff(); }

void DetachableObject::BreakOff() {
  if (isDetached_) return;
  SetEnabled(false);
  isDetached_ = true;
  detachedTime_ = engine::Time::GameTime();
  if (engine::HingeJoint* hinge = Hinge(); hinge && !hinge->IsDestroying()) {
    hinge->SetEnabled(false);  // lets go now, not at the end of the frame
    GetRuntime().Destroy(hinge);
    // Halves the speed only when a live hinge is cut here, not when it was already on its way out.
    if (engine::RigidBody* rb = RB.Get()) rb->SetVelocity(rb->Velocity() * 0.5f);
  }
  hinge_ = nullptr;
  // A panel that falls off becomes debris, which cars pass through: its collider comes on where the
  // car's hull still is, and a separation push from inside the hull threw cars over walls.
  const int debris = engine::LayerTable::Global().NameToLayer("Debris");
  layersBeforeDebris_.clear();
  for (auto& [collider, enabled] : CollidersWithState) {
    if (!collider) continue;
    engine::SceneObject& o = collider->Owner();
    // Two colliders may share an object; the second finds it on the debris layer already, so the
    // original layer is saved once and not overwritten. Without a debris layer the layers stay as
    // they are.
    if (debris >= 0 && o.Layer() != debris) {
      layersBeforeDebris_.emplace_back(&o, o.Layer());
      o.SetLayer(debris);
    }
    collider->SetEnabled(true);
  }
  Owner().SetParent(nullptr, true);
  ActionExtentions::SafeInvoke(OnDetachAction);
}

// While it hangs, the panel passes its hits to the car; once detached it no longer does.
void DetachableObject::OnCollisionEnter(const engine::Collision& collision) {
  if (!isLoose_ || isDetached_) return;
  if (ICollisionDamageReceiver* receiver = VehicleDamageController.Get())
    receiver->OnCollision(collision, false);
  if (IDamageVehicle* vehicle = Vehicle.Get()) vehicle->DamageOnCollisionEnter(collision);
}

// True only on the call that hides the panel. The time passed in must come from the same clock as
// GameTime, which BreakOff stamped.
bool DetachableObject::ClearAwayDebris(double now) {
  engine::SceneObject& self = Owner();
  if (!isDetached_ || !self.ActiveSelf() || now - detachedTime_ < kDebrisLifetime) return false;
  self.SetActive(false);
  return true;
}

void DetachableObject::RestoreObject() {
  engine::SceneObject& self = Owner();
  self.SetActive(true);
  engine::Runtime& runtime = GetRuntime();
  // Both go at once: a body left until the end of the frame would carry the panel off again.
  if (engine::HingeJoint* hinge = Hinge()) runtime.DestroyImmediate(hinge);
  if (engine::HingeJoint* stray = self.GetComponent<engine::HingeJoint>()) runtime.DestroyImmediate(stray);
  hinge_ = nullptr;
  // A panel with a LooseForce of 0 keeps its body, which SetAsLoose below takes up again.
  if (LooseForce > 0) {
    if (engine::RigidBody* rb = self.GetComponent<engine::RigidBody>()) runtime.DestroyImmediate(rb);
    RB = nullptr;
  }

  SetEnabled(true);
  isLoose_ = false;
  ChildsIsDestroyed = false;
  DetachTimer = 0;
  // The parent comes back before the saved local pose is set, because that pose is relative to it.
  self.SetParent(InitialParent.Get(), false);
  isDetached_ = false;

  // Colliders stay off while the layers change back, then each returns to its saved state.
  for (auto& [collider, enabled] : CollidersWithState)
    if (collider) collider->SetEnabled(false);
  for (auto& [object, layer] : layersBeforeDebris_)
    if (engine::SceneObject* o = object.Get()) o->SetLayer(layer);
  layersBeforeDebris_.clear();
  for (auto& [collider, enabled] : CollidersWithState)
    if (collider) collider->SetEnabled(enabled);

  self.SetLocalPosition(initialPos_);
  self.SetLocalRotation(InitialRot);

  LooseHealth = LooseForce;
  // Must come after the pose is restored, as the new hinge's anchors are worked out from where the
  // panel sits.
  if (LooseForce == 0) SetAsLoose();
}

}  // namespace Zavrin
