#pragma once
// Bullet's own raycast vehicle, set up like our test vehicle (mass, size, wheel layout), as the
// yardstick for the cost of our wheel colliders.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "tools/ReferenceCar.h"

namespace bench {

// The reference car's measures (tools/ReferenceCar.h), as Bullet's vehicle takes them.
struct TestVehicleLayout {
  using L = Zavrin::ReferenceCarLayout;
  float mass = L::kMass;
  float halfWidth = L::kBodySize.x * 0.5f, halfHeight = L::kBodySize.y * 0.5f,
        halfLength = L::kBodySize.z * 0.5f;
  // Wheel tops relative to the body centre.
  float wheelX = L::kWheelTops[1].x, wheelY = L::kWheelTops[1].y, wheelZ = L::kWheelTops[1].z;
  float radius = L::kWheelRadius;
  float suspension = L::kSuspensionDistance;
  float spacing = 12;  // metres between cars in the grid
};

// Bullet's default raycaster also hits the vehicle's own chassis, which our wheel tops sit inside;
// this one leaves the chassis out, as a vehicle built on btRaycastVehicle would.
class ChassisIgnoringRaycaster : public btVehicleRaycaster {
 public:
  explicit ChassisIgnoringRaycaster(btDynamicsWorld* world) : world_(world) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
  const btCollisionObject* chassis = nullptr;

 private:
  btDynamicsWorld* world_;
};

// Half the width of the test floor both vehicle benchmarks drive on.
constexpr float kFloorHalf = 200;

class BulletVehicleWorld {
 public:
  BulletVehicleWorld(int count, const TestVehicleLayout& layout = {});
  ~BulletVehicleWorld();
  void Step(float dt) { world_->stepSimulation(dt, 0); }
  // Drives the rear wheels while a car is slower than `speed` (m/s); cars near the floor's edge
  // jump back.
  void Drive(float speed);
  float MeanSpeed() const;

 private:
  btDefaultCollisionConfiguration config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btCollisionShape> groundShape_;
  std::unique_ptr<btBoxShape> chassisShape_;
  std::unique_ptr<btRigidBody> ground_;
  std::vector<std::unique_ptr<ChassisIgnoringRaycaster>> raycasters_;
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles_;
};

// Both vehicle benchmarks' Bullet side: the world's cars driven at 15 m/s, `warmupSteps` steps at
// 50 Hz before the timed ones; reports allocations and the cost per car (the caller keeps the world
// for counters of its own).
void RunBulletVehicles(benchmark::State& state, BulletVehicleWorld& world, int warmupSteps);

// The benchmark counter of microseconds per unit of work, for `units` units per iteration.
benchmark::Counter PerUnitMicroseconds(int units);

}  // namespace bench
