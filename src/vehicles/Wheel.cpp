/*
 * Runs one wheel of a vehicle on top of an engine wheel collider. In a physics step it reads the
 * pose and ground contact, derives slip, grip, temperature and suspension compression from them,
 * and then writes friction and brake torque back to the collider and pushes the vehicle's body
 * with rolling resistance and anti-roll forces. Torque and steering setters write to the collider
 * at once, while brake requests wait in CurrentBrakeTorque for the next step. In a rendered frame
 * the visual wheel follows the collider. Damage twists the visual parts, death detaches them as a
 * free body, and restoring reverses both; OnCreate records the starting state this needs.
 */
#include "vehicles/Wheel.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "foundation/MathExtentions.h"
#include "ground/GroundDetection.h"
#include "ground/IGroundEntity.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

namespace {
// Physics sub-steps: many at low speed, where the suspension needs them to stay calm.
constexpr float kSubstepSpeedThreshold = 40;
constexpr int kSubstepsBelow = 100;
constexpr int kSubstepsAbove = 20;
constexpr float kViewFollow = 0.3f;     // share of the way the visual wheel moves per frame
constexpr float kSpinFactor = 6.28f;    // rpm x seconds -> degrees of visual spin, as tuned
constexpr float kAntiRollScale = 3.0f;  // anti-roll force per unit of travel difference and mass
// The surface's rolling resistance builds up from standstill to its full value at this rolling speed
// (m/s): a car at rest is not pushed to and fro by a force that overshoots zero within a step, and a
// car that spins its wheels in a sand trap still gets out under its own power.
constexpr float kRollingResistanceFullSpeed = 5.0f;

// Turns NaN and infinity into 0, because a bad reading that entered a running value such as
// CurrentForwardSlip would stay in it for good.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
// A zero, negative or NaN divisor gives 0, so a friction curve without an extremum reads as no
// slip.
float SafeRatio(float value, float over) { return over > 0 ? value / over : 0.0f; }
}  // namespace

// The unchecked downcast relies on OnCreate storing a VehicleController in vehicle_.
VehicleController* Wheel::Vehicle() const { return static_cast<VehicleController*>(vehicle_.Get()); }

float Wheel::RPM() const {
  engine::WheelCollider* c = WheelCollider();
  return c ? c->rpm() : 0.0f;
}

float Wheel::Radius() const {
  engine::WheelCollider* c = WheelCollider();
  return c ? c->radius : 0.0f;
}

// Compares the smoothed slip that PerPhysicsStep keeps as an absolute value, so a spinning and a
// locked wheel both count.
bool Wheel::HasForwardSlip() const {
  engine::WheelCollider* c = WheelCollider();
  return c && CurrentForwardSlip > c->forwardFriction.asymptoteSlip;
}

bool Wheel::HasSideSlip() const {
  engine::WheelCollider* c = WheelCollider();
  return c && CurrentSidewaysSlip > c->sidewaysFriction.asymptoteSlip;
}

// A dead wheel counts as off the ground whatever its collider says. VehicleController tests IsDead
// separately, so a lost wheel does not stop it from recording a grounded pose.
bool Wheel::IsGrounded() const {
  if (IsDead()) return false;
  engine::WheelCollider* c = WheelCollider();
  return c && c->isGrounded();
}

// The limit is about 1.1e-44, so in practice this asks whether SteerPercent differs from zero; a
// negative share, which steers the opposite way, counts too.
bool Wheel::IsSteeringWheel() const {
  return std::fabs(SteerPercent) >= 8 * std::numeric_limits<float>::denorm_min();
}

const GroundConfig* Wheel::DefaultGroundConfig() { return GroundDetection::GetDefaultGroundConfig(); }

// Configurations are compared by address, so the stiffness is copied when the wheel moves to
// another configuration and not on every step over the same one.
void Wheel::SetCurrentGroundConfig(const GroundConfig* config) {
  if (config == _CurrentGroundConfig) return;
  _CurrentGroundConfig = config;
  // No configuration leaves the grip as it was.
  if (config) GroundStiffness = config->WheelStiffness;
}

// One flag covers all inputs: after a bad motor torque has been logged, a bad brake value is
// replaced without a log line.
void Wheel::ReportBadInput(const char* what) {
  if (!reportedBadInput_)
    engine::log::Error("[{}] Wheel got a {} that is not a number; 0 used", Owner().Name(), what);
  reportedBadInput_ = true;
}

// Wheels that are not driven ignore the call unless forceSetTroque is set.
void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
  if (!DriveWheel && !forceSetTroque) return;
  engine::WheelCollider* c = WheelCollider();
  if (!c) return;
  if (!std::isfinite(motorTorque)) {
    ReportBadInput("motor torque");
    motorTorque = 0;
  }
  c->motorTorque = motorTorque;
}

// Takes a share of MaxBrakeTorque, so 0.25 of 1000 requests 250. Only NaN needs replacing, as the
// clamp bounds an infinite value. The collider sees the request when ApplyBrake runs.
void Wheel::SetBrakeTorque(float brakeTorque) {
  if (std::isnan(brakeTorque)) {
    ReportBadInput("brake");
    brakeTorque = 0;
  }
  // A brake never pulls: the share is kept within what the pedal can do.
  CurrentBrakeTorque = MaxBrakeTorque * MathExtentions::Clamp(brakeTorque);
}

// Writes the same field as SetBrakeTorque, so the later call wins: releasing the hand brake, or
// pulling it on a wheel without one, also clears a pedal request made before.
void Wheel::SetHandBrake(bool handBrake) {
  CurrentBrakeTorque = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0;
}

void Wheel::SetSteerAngle(float steerAngle) {
  if (!IsSteeringWheel()) return;
  engine::WheelCollider* c = WheelCollider();
  if (!c) return;
  if (!std::isfinite(steerAngle)) {
    ReportBadInput("steer angle");
    steerAngle = 0;
  }
  // With a SteerPercent of -0.5, a requested 30 degrees turns this wheel by -15.
  c->steerAngle = SteerPercent * steerAngle;
}

// Undriven wheels get 20 sub-steps on both sides of the speed threshold instead of 100 below it. A
// wheel without a vehicle is treated as driven.
void Wheel::ConfigureSubsteps() {
  const VehicleController* vehicle = Vehicle();
  const int below = vehicle && !vehicle->WheelsAreDriven() ? kSubstepsAbove : kSubstepsBelow;
  if (engine::WheelCollider* c = WheelCollider())
    c->ConfigureVehicleSubsteps(kSubstepSpeedThreshold, below, kSubstepsAbove);
}

void Wheel::ReadPose() {
  if (engine::WheelCollider* c = WheelCollider()) c->GetWorldPose(Position, Rotation);
}

float Wheel::Compression() const {
  engine::WheelCollider* c = WheelCollider();
  return c ? Compression(*c) : 0.0f;
}

// Maps the wheel's height onto its travel: 0 fully extended, 1 fully compressed. With center.y 0,
// a travel of 0.2 and LocalPosition.y at -0.15 the result is 0.05 / 0.2 = 0.25. LocalPosition must
// be up to date before the call.
float Wheel::Compression(const engine::WheelCollider& c) const {
  // Written as a negated comparison so that a NaN distance is turned away along with zero and
  // negative ones.
  if (!(c.suspensionDistance > 0)) return 0;
  const float d = c.suspensionDistance;
  return MathExtentions::Clamp(Finite((LocalPosition.y - (c.center.y - d)) / d));
}

void Wheel::OnCreate() {
  // Replaces the damageable part's set-up: the wheel records its own starting state.
  engine::SceneObject& self = Owner();
  VehicleController* vehicle = self.GetComponentInParent<VehicleController>(true);
  vehicle_ = vehicle;
  if (!vehicle) {
    engine::log::ErrorText("[Wheel] Parents without CarController");
    GetRuntime().Destroy(this);  // the rest of the set-up still runs now
  }

  wheelCollider_ = GetComponent<engine::WheelCollider>();
  if (!wheelCollider_) engine::log::Error("[{}] Wheel without a WheelCollider on its object", self.Name());
  // Needs both vehicle_ and wheelCollider_, so it comes after the two lookups.
  ConfigureSubsteps();

  LocalPositionOnAwake = self.LocalPosition();
  InitialPos = self.LocalPosition();
  InitDamageObject();

  ViewChilds.clear();
  InitialChildRotations.clear();
  if (engine::SceneObject* view = WheelView.Get()) {
    for (size_t i = 0; i < view->ChildCount(); ++i) {
      engine::SceneObject* child = view->Child(i);
      ViewChilds.emplace_back(child);
      // SetDamage turns the children further with each hit; these rotations are what RestoreObject
      // goes back to.
      InitialChildRotations.emplace_back(child, child->LocalRotation());
    }
    // DoDeath unparents the view, so its parent has to be remembered here.
    InitialParent = view->Parent();
  } else {
    engine::log::Error("[{}] Wheel without a WheelView", self.Name());
  }

  // Read before the default ground is applied: without a default configuration, the collider's own
  // stiffness stays in force.
  if (engine::WheelCollider* c = WheelCollider()) GroundStiffness = c->forwardFriction.stiffness;
  SetCurrentGroundConfig(DefaultGroundConfig());

  if (vehicle) vehicle->AfterResetVehicleAction.Add(this, &Wheel::OnResetAction);

  ReadPose();
  LocalPosition = Position - self.Position();
  SuspensionPos = Compression();
  PrevSuspensionPos = SuspensionPos;
}

void Wheel::OnDestroy() {
  // Matches the Add in OnCreate, so the vehicle's reset event no longer calls a wheel that is
  // gone.
  if (VehicleController* vehicle = Vehicle())
    vehicle->AfterResetVehicleAction.Remove(this, &Wheel::OnResetAction);
}

// The order matters. The pose comes first because Compression reads LocalPosition; the contact
// then sets the slip, GroundStiffness and SuspensionPos that the three Apply calls at the end work
// from.
void Wheel::PerPhysicsStep() {
  // The collider is looked up once: this runs for every wheel in every physics step.
  engine::WheelCollider* c = WheelCollider();
  if (!c) return;
  engine::Quaternion objectRotation;
  // Also hands back the object's rotation, which ApplyAntiRollForce takes as an argument instead
  // of asking for it again.
  c->GetWorldPose(Position, Rotation, objectRotation, LocalPosition);

  float temperatureTarget = 0;
  if (c->GetGroundHit(Hit)) {
    // Averaging with the previous value smooths the slip: a steady 0.8 starting from 0 reads 0.4,
    // then 0.6, then 0.7.
    CurrentForwardSlip = (CurrentForwardSlip + std::fabs(Finite(Hit.forwardSlip))) * 0.5f;
    CurrentSidewaysSlip = (CurrentSidewaysSlip + std::fabs(Finite(Hit.sidewaysSlip))) * 0.5f;
    HitPoint = Hit.point;
    // 1 means the slip at which the friction curve peaks; ApplyStiffness starts to take side grip
    // away above that.
    ForwardSlipNormalized = SafeRatio(CurrentForwardSlip, c->forwardFriction.extremumSlip);
    SidewaysSlipNormalized = SafeRatio(CurrentSidewaysSlip, c->sidewaysFriction.extremumSlip);
    SlipNormalized = std::max(ForwardSlipNormalized, SidewaysSlipNormalized);

    engine::Collider* ground = Hit.collider.Get();
    IGroundEntity* entity = GroundDetection::GetGroundEntity(ground ? &ground->Owner() : nullptr);
    // A null configuration is accepted below: the grip stays as it was and no rolling resistance
    // is applied.
    const GroundConfig* config = entity ? entity->GetGroundConfig(Hit.point) : DefaultGroundConfig();

    const bool sliding = CurrentForwardSlip > c->forwardFriction.asymptoteSlip ||
                         CurrentSidewaysSlip > c->sidewaysFriction.asymptoteSlip;
    // Sliding in either direction heats the tyre towards 1; rolling cleanly or hanging in the air
    // lets it cool towards 0.
    temperatureTarget = sliding ? 1.0f : 0.0f;
    SetCurrentGroundConfig(config);
    ApplyRollingResistance(config);

    PrevSuspensionPos = SuspensionPos;
    SuspensionPos = Compression(*c);
    SuspensionPosDiff = SuspensionPos - PrevSuspensionPos;
  } else {
    // In the air the slip goes to zero, so that the averages start afresh on landing. Compression
    // goes to zero as well, and a partner still on the ground sees the full difference in its
    // anti-roll force.
    CurrentForwardSlip = 0;
    CurrentSidewaysSlip = 0;
    SlipNormalized = 0;
    ForwardSlipNormalized = 0;
    SidewaysSlipNormalized = 0;
    SetCurrentGroundConfig(DefaultGroundConfig());
    SuspensionPos = 0;
    PrevSuspensionPos = 0;
    SuspensionPosDiff = 0;
  }

  // With a TemperatureChangeSpeed of 0.5 and a step of 0.02 s the temperature moves by at most
  // 0.01 per step, so 100 steps from cold to hot.
  const float maxChange = TemperatureChangeSpeed * engine::Time::FixedDeltaTime();
  WheelTemperature = engine::Mathf::MoveTowards(Finite(WheelTemperature), temperatureTarget, maxChange);

  ApplyStiffness(*c);
  ApplyBrake(*c);
  ApplyAntiRollForce(*c, objectRotation);
}

void Wheel::ApplyRollingResistance(const GroundConfig* config) {
  const float coefficient = config ? config->RollingResistance : 0.0f;
  if (!(coefficient > 0) || !std::isfinite(coefficient) || IsDead()) return;
  VehicleController* vehicle = Vehicle();
  engine::RigidBody* rb = vehicle ? vehicle->RB() : nullptr;
  const float load = Finite(Hit.force);
  if (!rb || rb->isKinematic || !(load > 0)) return;
  // Opposes the contact's rolling over the ground (which may itself move) along the tyre's own
  // direction, in proportion to its load, where the tyre meets the ground.
  engine::Vector3 velocity = rb->GetPointVelocity(Hit.point);
  engine::Collider* ground = Hit.collider.Get();
  // Subtracting the ground body's own velocity leaves a car at rest on a moving platform without
  // resistance.
  if (engine::RigidBody* under = ground ? ground->AttachedRigidbody() : nullptr)
    velocity = velocity - under->GetPointVelocity(Hit.point);
  const float rolling = Finite(engine::Vector3::Dot(velocity, Hit.forwardDir));
  const float share = MathExtentions::Clamp(rolling / kRollingResistanceFullSpeed, -1.0f, 1.0f);
  // With a coefficient of 0.1, a load of 4000 and 2.5 m/s, the share is 0.5 and the force -200.
  // Rolling backwards makes the share negative and so the force points forwards.
  const float force = -coefficient * load * share;
  if (force == 0) return;
  rb->AddForceAtPosition(Hit.forwardDir * force, Hit.point);
}

void Wheel::ApplyStiffness() {
  if (engine::WheelCollider* c = WheelCollider()) ApplyStiffness(*c);
}

void Wheel::ApplyStiffness(engine::WheelCollider& c) {
  // Negative or non-finite grip becomes 0, so the collider is never handed such a stiffness here.
  const float stiffness = std::isfinite(GroundStiffness) ? std::max(GroundStiffness, 0.0f) : 0.0f;
  // A wheel spinning or locking well past its extremum keeps only part of its side grip.
  const float t = MathExtentions::Clamp(2 - Finite(ForwardSlipNormalized));
  c.forwardFriction.stiffness = stiffness;
  // Side grip is whole up to a normalised forward slip of 1, falls to 0.65 of the stiffness at 1.5
  // and stays at 0.3 from 2 upwards.
  c.sidewaysFriction.stiffness = stiffness * (0.3f + 0.7f * t);
}

void Wheel::ApplyBrake() {
  if (engine::WheelCollider* c = WheelCollider()) ApplyBrake(*c);
}

void Wheel::ApplyBrake(engine::WheelCollider& c) {
  const float requested = std::isfinite(CurrentBrakeTorque) ? std::max(CurrentBrakeTorque, 0.0f) : 0.0f;
  const float present = c.brakeTorque;
  // Brakes build up gradually and release at once.
  if (requested > present) {
    // Closes a fixed share of the remaining gap per step: with BrakeSpeed 10 and a step of 0.02 s,
    // a request of 1000 from rest gives 200, 360, 488. The clamp keeps a large BrakeSpeed from
    // overshooting the request.
    const float f = MathExtentions::Clamp(Finite(BrakeSpeed) * engine::Time::FixedDeltaTime());
    c.brakeTorque = present + (requested - present) * f;
  } else {
    c.brakeTorque = requested;
  }
}

void Wheel::ApplyAntiRollForce() {
  if (engine::WheelCollider* c = WheelCollider()) ApplyAntiRollForce(*c, Owner().Rotation());
}

void Wheel::ApplyAntiRollForce(const engine::WheelCollider& c, const engine::Quaternion& objectRotation) {
  if (AntiRollBar == 0) return;  // no bar, no force
  Wheel* partner = AntiRollWheel.Get();
  if (!partner || IsDead() || !c.isGrounded()) return;
  VehicleController* vehicle = Vehicle();
  engine::RigidBody* rb = vehicle ? vehicle->RB() : nullptr;
  if (!rb) return;
  // The more compressed wheel gets an upward push and the other one a downward pull, provided each
  // names the other as its AntiRollWheel. Compressions of 0.6 and 0.4 with a bar of 1 and a mass
  // of 1000 give 600. The partner's value may date from this step or the one before, depending on
  // which wheel ran first.
  const float force = (SuspensionPos - partner->SuspensionPos) * AntiRollBar * kAntiRollScale * rb->mass;
  if (!std::isfinite(force) || force == 0) return;
  rb->AddForceAtPosition(objectRotation * engine::Vector3::Up() * force, Owner().Position());
}

void Wheel::LateFrame() {
  VehicleController* vehicle = Vehicle();
  engine::WheelCollider* c = WheelCollider();
  engine::SceneObject* view = WheelView.Get();
  // An unseen vehicle skips all the visual work; the physics step does not depend on it.
  if (!vehicle || !c || !view || !vehicle->VehicleIsVisible()) return;

  ReadPose();
  LocalPosition = Owner().InverseTransformPoint(Position);
  // Moves the view part of the remaining way, which hides suspension jolts: an offset of 0.1
  // shrinks to 0.07, then 0.049.
  const engine::Vector3 viewPosition =
      engine::Vector3::Lerp(view->LocalPosition(), LocalPosition, kViewFollow);
  view->SetLocalPosition(viewPosition);

  CurrentRotateAngle += Finite(c->rpm() * engine::Time::DeltaTime() * kSpinFactor);
  // The remainder keeps its sign, so a wheel rolling backwards stays between -360 and 0.
  CurrentRotateAngle = std::fmod(CurrentRotateAngle, 360.0f);  // same look, no lost precision

  float camber;
  Wheel* partner = AntiRollWheel.Get();
  if (!DependentSuspension || !partner) {
    // Independent suspension stands upright at half travel: a compression of 0.75 with a maximum
    // of 10 degrees tilts it by 2.5.
    camber = (SuspensionPos - 0.5f) * MaxSuspensionWheelAngle;
    if (Owner().LocalPosition().x < 0) camber = -camber;  // the left side tilts the other way
  } else if (Owner().LocalPosition().x >= partner->Owner().LocalPosition().x) {
    // On a shared axle both wheels must tilt alike, so the wheel with the larger x subtracts its
    // partner and the other swaps the terms. Compressions of 0.8 and 0.4 with a maximum of 10 give
    // both 2 degrees.
    camber = (SuspensionPos - partner->SuspensionPos) * 0.5f * MaxSuspensionWheelAngle;
  } else {
    camber = (partner->SuspensionPos - SuspensionPos) * 0.5f * MaxSuspensionWheelAngle;
  }

  const engine::Quaternion steerAndCamber =
      engine::Quaternion::AngleAxis(Finite(camber), engine::Vector3::Forward()) *
      engine::Quaternion::AngleAxis(c->steerAngle, engine::Vector3::Up());
  // The rightmost rotation acts first: the wheel spins about its own axle, and the spinning wheel
  // is then steered and tilted. The hub below gets the same turn without the spin.
  view->SetLocalRotation(steerAndCamber *
                         engine::Quaternion::AngleAxis(CurrentRotateAngle, engine::Vector3::Right()));
  if (engine::SceneObject* hub = WheelHub.Get()) {
    hub->SetLocalPosition(viewPosition);
    hub->SetLocalRotation(steerAndCamber);
  }
}

void Wheel::SetDamage(float damage) {
  if (std::isnan(damage)) {
    MoveableDO::SetDamage(damage);  // refused and reported there
    return;
  }
  const float clamped = GetClampedDamage(damage);
  MoveableDO::SetDamage(clamped);
  // The visual parts show every hit, even on a wheel that already came off.
  if (!(InitHealth() > 0)) return;
  // A hit of 25 on a wheel with an initial health of 100 and a maximum angle of 20 twists the
  // parts by 5 degrees, on top of earlier hits.
  const float angle = MaxVisualDamageAngle * clamped / InitHealth();
  if (!std::isfinite(angle)) return;
  const engine::Quaternion twist = engine::Quaternion::AngleAxis(angle, engine::Vector3::Up());
  for (const engine::Ref<engine::SceneObject>& child : ViewChilds) {
    if (engine::SceneObject* o = child.Get()) o->SetLocalRotation(o->LocalRotation() * twist);
  }
}

void Wheel::DoDeath() {
  MoveableDO::DoDeath();
  CurrentForwardSlip = 0;
  CurrentSidewaysSlip = 0;
  SlipNormalized = 0;
  Hit = engine::WheelHit{};

  SetEnabled(false);
  engine::WheelCollider* c = WheelCollider();
  if (c) c->SetEnabled(false);

  engine::SceneObject* view = WheelView.Get();
  if (!view) return;
  // Unparented, the view no longer moves with the vehicle.
  view->SetParent(nullptr);
  if (auto* collider = view->GetComponentInChildren<engine::Collider>(true)) collider->SetEnabled(true);
  // The visual wheel falls and rolls on its own now.
  auto* body = view->GetComponent<engine::RigidBody>();
  // An existing body is reused, so the view does not end up with two.
  if (!body) body = view->AddComponent<engine::RigidBody>();
  // The loose wheel weighs what its collider did; without a collider the body keeps its own mass.
  body->mass = c ? c->mass : body->mass;
}

// Undoes SetDamage and DoDeath. It also works on a wheel that never came off: the parent is set
// again and there is simply no body to remove.
void Wheel::RestoreObject() {
  MoveableDO::RestoreObject();
  for (auto& [child, rotation] : InitialChildRotations) {
    if (engine::SceneObject* o = child.Get()) o->SetLocalRotation(rotation);
  }

  SetEnabled(true);
  if (engine::WheelCollider* c = WheelCollider()) c->SetEnabled(true);
  ConfigureSubsteps();

  engine::SceneObject* view = WheelView.Get();
  if (!view) return;
  view->SetParent(InitialParent.Get());
  if (auto* collider = view->GetComponentInChildren<engine::Collider>(true)) collider->SetEnabled(false);
  // The body has to go, or physics would go on moving a view that LateFrame places again.
  if (auto* body = view->GetComponent<engine::RigidBody>()) GetRuntime().Destroy(body);
}

// Runs once the vehicle has been put in its new place: slip and ground measured at the old spot no
// longer apply, and the next grounded step measures them anew.
void Wheel::OnResetAction() {
  CurrentForwardSlip = 0;
  CurrentSidewaysSlip = 0;
  SlipNormalized = 0;
  SetCurrentGroundConfig(DefaultGroundConfig());
}

}  // namespace Zavrin
