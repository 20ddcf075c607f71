#pragma once
// The wheel colliders of one physics world, grouped by the body they push. Stepped by the world
// after the bodies took the poses set by code and before the rigid-body solver runs, so the solver
// sees the tyre and suspension impulses of this very step.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

#include "engine/physics/VehicleWheelSolver.h"

class btCollisionObject;

namespace engine {

class PhysicsWorld;
class RigidBody;
class WheelCollider;

class WheelVehicles {
 public:
  explicit WheelVehicles(PhysicsWorld& world) : world_(world) {}

  void Add(WheelCollider& wheel);
  void Remove(WheelCollider& wheel);
  // A body leaving the world takes its wheels' vehicle with it (nothing may point at it after);
  // when it comes back, the live wheels below it join it again.
  void BodyGone(const RigidBody& body);
  void BodyBack(RigidBody& body);
  void Configure(const RigidBody& body, float speedThreshold, int stepsBelow, int stepsAbove);
  void Step(float dt);
  size_t VehicleCount() const { return vehicles_.size(); }
  // Sub-steps the vehicle of `body` used in the last step (0 if it has no wheels).
  int LastSubsteps(const RigidBody& body) const;

 private:
  struct Vehicle {
    RigidBody* body = nullptr;
    std::vector<WheelCollider*> wheels;
    std::vector<WheelSolverWheel*> solve;  // each wheel's own solver state
    float speedThreshold = 5;
    int stepsBelow = 20;
    int stepsAbove = 4;
    int lastSubsteps = 0;
    float massSeen = -1;
    Vector3 comSeen;
    bool shareDirty = true;
    WheelSolverBody prepared;    // the body as this step's casts found it
    bool dynamicGround = false;  // a wheel stands on a body that the wheels push back
  };

  Vehicle* Find(const RigidBody& body) const;
  // The casts and the body's state for this step; false when the vehicle is not simulated.
  bool Prepare(Vehicle& v, float dt);
  void SolveAlone(Vehicle& v, float dt);
  void SolvePair(Vehicle& a, Vehicle& b, float dt);
  void SolveFour(Vehicle* const* four, float dt);
  // The solver's impulses into the body (and into a moving ground), and the hits.
  void Finish(Vehicle& v, const WheelSolverResult& pushed);
  void ShareMass(Vehicle& v);

  PhysicsWorld& world_;
  std::vector<std::unique_ptr<Vehicle>> vehicles_;
  std::vector<const btCollisionObject*> candidates_;  // reused: no allocation per step
  std::vector<btTransform> candidateInverse_;         // world-to-box poses of the candidates
  // The broad phase's tree walk, kept: Bullet's own walk allocates its stack once the tree is deep.
  btAlignedObjectArray<const btDbvtNode*> nodeStack_;
};

}  // namespace engine
