/*
 * Runs a grid of Bullet raycast vehicles on a flat static floor and times their steps. The
 * constructor builds the floor and the cars, each with its own raycaster that skips its own
 * chassis. A benchmark then alternates Drive, which sets the engine forces, and Step, which casts
 * the wheel rays and moves the bodies. The Bullet world holds plain pointers to objects the
 * fixture owns, so they must leave the world before they are destroyed.
 */
#include "BulletVehicleFixture.h"

#include <cmath>

#include "AllocationCounter.h"

namespace bench {

void* ChassisIgnoringRaycaster::castRay(const btVector3& from, const btVector3& to,
                                        btVehicleRaycasterResult& result) {
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const btCollisionObject* skip)
        : ClosestRayResultCallback(a, b), skip_(skip) {}
    // The chassis is filtered during the test, not afterwards: the callback keeps only the closest
    // hit, so a chassis hit would hide the ground behind it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != skip_ && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* skip_;
  } callback(from, to, chassis);
  world_->rayTest(from, to, callback);
  if (!callback.hasHit()) return nullptr;
  // A closest hit that is not a rigid body, or has no contact response, counts as no ground.
  const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
  if (!body || !body->hasContactResponse()) return nullptr;
  result.m_hitPointInWorld = callback.m_hitPointWorld;
  result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
  result.m_distFraction = callback.m_closestHitFraction;
  return const_cast<btRigidBody*>(body);
}

BulletVehicleWorld::BulletVehicleWorld(int count, const TestVehicleLayout& l)
    : dispatcher_(std::make_unique<btCollisionDispatcher>(&config_)),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       &config_)) {
  world_->setGravity(btVector3(0, -9.81f, 0));
  // A box 400 m wide: Bullet's ray test against boxes a kilometre or more across misses (its convex
  // cast loses precision), so the cars drive round within it (see Drive).
  groundShape_ = std::make_unique<btBoxShape>(btVector3(kFloorHalf, 1, kFloorHalf));
  // Mass 0 makes the body static. The box is 1 m in half height and centred at y = -1, so its top
  // lies at y = 0.
  ground_ = std::make_unique<btRigidBody>(0, nullptr, groundShape_.get());
  ground_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
  world_->addRigidBody(ground_.get());

  chassisShape_ = std::make_unique<btBoxShape>(btVector3(l.halfWidth, l.halfHeight, l.halfLength));
  btVector3 inertia;
  // Worked out once, since the cars share one shape and mass. Left at zero, Bullet would treat the
  // bodies as unable to rotate.
  chassisShape_->calculateLocalInertia(l.mass, inertia);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 30;
  tuning.m_suspensionDamping = 4.4f;
  tuning.m_suspensionCompression = 2.3f;
  tuning.m_frictionSlip = 1.0f;
  tuning.m_maxSuspensionTravelCm = l.suspension * 100;

  // The smallest square grid that holds all cars: 5 cars give side 3, and car 4 lands in column 1,
  // row 1. A count of 0 gives side 0, but the loop that divides by it never runs.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  // Puts the wheels on the floor with the suspension half extended: 0.3 + 0.15 + 0.33 = 0.78 m
  // with the default layout.
  const float restHeight = -l.wheelY + l.suspension * 0.5f + l.radius;
  for (int i = 0; i < count; ++i) {
    const btVector3 at((i % side) * l.spacing, restHeight, (i / side) * l.spacing);
    states_.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
    btRigidBody::btRigidBodyConstructionInfo info(l.mass, states_.back().get(), chassisShape_.get(), inertia);
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* body = bodies_.back().get();
    // Keeps slow cars from falling asleep, which would drop their cost from the timing.
    body->setActivationState(DISABLE_DEACTIVATION);
    world_->addRigidBody(body);

    // One raycaster per car, because each can skip only a single chassis.
    raycasters_.push_back(std::make_unique<ChassisIgnoringRaycaster>(world_.get()));
    raycasters_.back()->chassis = body;
    auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body, raycasters_.back().get());
    // Right, up and forward are the x, y and z axes, so forward speed is measured along z.
    vehicle->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair that Drive powers; even numbers sit
    // at negative x.
    for (int w = 0; w < 4; ++w) {
      const float x = (w % 2 == 0) ? -l.wheelX : l.wheelX;
      const float z = (w < 2) ? l.wheelZ : -l.wheelZ;
      vehicle->addWheel(btVector3(x, l.wheelY, z), down, axle, l.suspension, l.radius, tuning, w < 2);
    }
    world_->addVehicle(vehicle.get());
    vehicles_.push_back(std::move(vehicle));
  }
}

// The members that own cars are destroyed before the world, which would otherwise still point to
// them.
BulletVehicleWorld::~BulletVehicleWorld() {
  for (auto& v : vehicles_) world_->removeVehicle(v.get());
  for (auto& b : bodies_) world_->removeRigidBody(b.get());
  world_->removeRigidBody(ground_.get());
}

void BulletVehicleWorld::Drive(float speed) {
  for (auto& v : vehicles_) {
    // The speed is in km/h, so 54 / 3.6 = 15 m/s. A wheel keeps its last force, so 0 has to be set
    // explicitly to stop pushing.
    const float force = v->getCurrentSpeedKmHour() / 3.6f < speed ? 900.0f : 0.0f;
    v->applyEngineForce(force, 2);
    v->applyEngineForce(force, 3);
    // Jump back before the edge of the floor, whichever way the car goes.
    btRigidBody* body = v->getRigidBody();
    btTransform pose = body->getWorldTransform();
    const btScalar z = pose.getOrigin().z();
    // Past 150 m the car moves 300 m back: 151 becomes -149, inside the limit, so it does not jump
    // again at once. Its velocity is left alone.
    if (std::fabs(z) > kFloorHalf - 50) {
      pose.getOrigin().setZ(z - std::copysign(kFloorHalf * 1.5f, z));
      body->setWorldTransform(pose);
    }
  }
}

// In km/h. Absolute values keep cars going opposite ways from cancelling out; no cars gives 0.
float BulletVehicleWorld::MeanSpeed() const {
  float sum = 0;
  for (const auto& v : vehicles_) sum += std::fabs(v->getCurrentSpeedKmHour());
  return vehicles_.empty() ? 0 : sum / static_cast<float>(vehicles_.size());
}

void RunBulletVehicles(benchmark::State& state, BulletVehicleWorld& world, int warmupSteps) {
  for (int i = 0; i < warmupSteps; ++i) {
    world.Drive(15);
    world.Step(0.02f);
  }
  // Starts after the warm-up, so allocations made there are not counted.
  AllocationScope allocations;
  for (auto _ : state) {
    world.Drive(15);
    world.Step(0.02f);
  }
  allocations.Report(state);
  // The benchmark's first argument must be the number of cars in the world, or the cost per car is
  // wrong.
  state.counters["per_vehicle_us"] = PerUnitMicroseconds(static_cast<int>(state.range(0)));
}

// The rate is units * 1e-6 * iterations / time, and inverting it gives microseconds per unit: 64
// units in 128 µs give a rate of 0.5, so 2 µs each.
benchmark::Counter PerUnitMicroseconds(int units) {
  return benchmark::Counter(static_cast<double>(units) * 1e-6,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
