/*
 * Static front that passes queries and settings to the physics world of the active scene. The
 * world is looked up again on each call, so a change of active scene takes effect at the next one.
 * With no world, queries report no hits and settings are read from the project instead.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"

namespace engine {

PhysicsWorld* Physics::ActiveWorld() {
  Runtime* runtime = Runtime::Current();
  return runtime ? PhysicsWorld::For(runtime->ActiveScene()) : nullptr;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  // Filled by the full overload and then dropped; only the yes or no is returned.
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = ActiveWorld();
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, RaycastHit* hits, int capacity,
                             float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = ActiveWorld();
  return w ? w->RaycastNonAlloc(origin, direction, hits, capacity, maxDistance, layerMask, triggers) : 0;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = ActiveWorld();
  return w && w->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

Vector3 Physics::Gravity() {
  PhysicsWorld* w = ActiveWorld();
  return w ? w->Gravity() : PhysicsSettings::Project().gravity;
}

// Changes the active world alone: project gravity stays as it was, and with no world the call has
// no effect.
void Physics::SetGravity(const Vector3& gravity) {
  if (PhysicsWorld* w = ActiveWorld()) w->SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Edits a copy and writes it back whole. The running world has settings of its own, so it must
  // be told separately below.
  PhysicsSettings project = PhysicsSettings::Project();
  project.IgnoreLayerCollision(a, b, ignore);
  PhysicsSettings::SetProject(project);
  if (PhysicsWorld* w = ActiveWorld()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = ActiveWorld();
  // The settings answer whether two layers collide, so the result is inverted: a colliding pair
  // gives false.
  return !(w ? w->Settings() : PhysicsSettings::Project()).LayersCollide(a, b);
}

}  // namespace engine
