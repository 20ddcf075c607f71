#pragma once
// The tyre and suspension model of the wheel collider, on its own so it can be tested and measured
// without a physics world. One call integrates every wheel of one vehicle body over one physics
// step in sub-steps against contact planes found once per step, adding the wheels' impulses to a
// private copy of the body's velocity so each sub-step sees what the previous ones did. Within a
// sub-step all wheels see the same velocity and their impulses go in together (four wheels per
// instruction); the hold and bottom-out constraints share their correction among the wheels.
#include <cstdint>
#include <span>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace engine {

struct WheelSolverBody {
  Vector3 linearVelocity;
  Vector3 angularVelocity;
  Vector3 centerOfMass;  // world
  float inverseMass = 0;
  Matrix4x4 inverseInertiaWorld;  // the 3x3 part is used
  Vector3 gravity{0, -9.81f, 0};
};

struct WheelSolverWheel {
  // Set-up.
  float radius = 0.5f;
  float mass = 20;
  float suspensionDistance = 0.3f;
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;
  float forceAppPointDistance = 0;
  float sprungMass = 0;  // the share of the body's mass this wheel carries
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

  // Inputs of this step.
  float motorTorque = 0;
  float brakeTorque = 0;

  // Geometry of this step, in the world.
  Vector3 top;      // the top of the suspension travel (the collider's centre)
  Vector3 up;       // the suspension axis, pointing up
  Vector3 forward;  // the wheel's heading after steering
  bool hasContact = false;
  Vector3 contactPoint;
  Vector3 contactNormal{0, 1, 0};
  Vector3 groundVelocity;  // velocity of the ground body at the contact

  // State, kept between steps.
  float omega = 0;        // spin, rad/s
  float compression = 0;  // 0 fully extended .. suspensionDistance fully compressed
  float holdTime = 0;     // how long the wheel has stood still without drive
  bool holding = false;   // pinned to holdAnchor
  Vector3 holdAnchor;     // where the tyre came to rest
  float spinAngle = 0;    // degrees, for the visual pose

  // Results of this step.
  bool grounded = false;
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  float suspensionForce = 0;  // the tyre's load, N
  Vector3 hitPoint;           // where the tyre touches (on the wheel's plane)
  Vector3 forwardDir;         // tyre axes in the contact plane
  Vector3 sidewaysDir;
  Vector3 groundImpulse;  // summed impulse the wheel put into the body at the contact
};

struct WheelSolverResult {
  Vector3 linearImpulse;   // to apply at the centre of mass
  Vector3 angularImpulse;  // about the centre of mass
};

class VehicleWheelSolver {
 public:
  // Below this speed with no drive for kHoldDelay seconds, a wheel holds the car still instead of
  // letting slip friction creep.
  static constexpr float kHoldSpeed = 0.2f;
  static constexpr float kHoldDelay = 0.5f;
  static constexpr float kHoldStiffness = 0.2f;  // share of the creep taken back per step while held
  static constexpr float kWheelDamping = 0.25f;
  static constexpr float kMinSlipSpeed = 1.0f;    // m/s: low-speed denominator of the forward slip
  static constexpr float kMaxDamperSpeed = 2.0f;  // m/s: the damper pushes no harder beyond it

  // `wheels` point at each wheel's own state, which the call updates in place.
  static WheelSolverResult Solve(WheelSolverBody body, std::span<WheelSolverWheel* const> wheels, float dt,
                                 int substeps);

  // The same as Solve, bit for bit, with one wheel per value instead of four per instruction: the
  // plain form of the model to read and to compare the others with (not for the game loop).
  static WheelSolverResult SolveReference(WheelSolverBody body, std::span<WheelSolverWheel* const> wheels,
                                          float dt, int substeps);

  // Two vehicles of at most kMaxPairWheels wheels each, with the same step and sub-steps, side by
  // side in one pass: each gets exactly what Solve would give it alone, for less than two calls
  // cost where the processor has wide registers (PairsPay). For vehicles on ground that nothing
  // pushes (static or kinematic): the wheels' groundImpulse is not summed and stays zero.
  static constexpr size_t kMaxPairWheels = 4;
  static void SolvePair(const WheelSolverBody& bodyA, std::span<WheelSolverWheel* const> wheelsA,
                        const WheelSolverBody& bodyB, std::span<WheelSolverWheel* const> wheelsB, float dt,
                        int substeps, WheelSolverResult& resultA, WheelSolverResult& resultB);
  // Four such vehicles: two pairs whose sub-steps interleave, which keeps the processor busier.
  static void SolveFour(const WheelSolverBody* const bodies[4],
                        const std::span<WheelSolverWheel* const> wheels[4], float dt, int substeps,
                        WheelSolverResult results[4]);
  static bool PairsPay();
};

}  // namespace engine
