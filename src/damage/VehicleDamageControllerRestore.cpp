// Putting a crashed vehicle back: at once, or smoothly (lift and straighten, panels back one by
// one, the body morphing back over a short time).
#include <algorithm>

#include "damage/VehicleDamageController.h"
#include "engine/core/Time.h"
#include "foundation/ActionExtentions.h"

namespace Zavrin {

using engine::Quaternion;
using engine::Vector3;

// Keeps the turn about world up and drops pitch and roll: Euler angles of (20, 90, 170) give a
// plain 90 degree turn, so a car on its roof comes back upright.
Quaternion VehicleDamageController::HeadingOnly() const {
  return Quaternion::AngleAxis(TR().Rotation().EulerAngles().y, Vector3::Up());
}

void VehicleDamageController::RestoreCar() {
  StopAllTasks();  // a restoration under way ends where it is
  if (SmoothMeshRestore)
    StartTask(SmoothRestoreCar());
  else
    ForceRestoreCar();
  // Fires without waiting for the smooth task to finish, so listeners may still see a dented car.
  ActionExtentions::SafeInvoke(OnRestoreAction);
}

// Every dented mesh back to its undamaged vertices, bit for bit, and its collider with it.
void VehicleDamageController::SetUndamagedMeshes() {
  for (DamageMeshData& record : DamageableMeshes) {
    engine::Mesh* mesh = record.Mesh.Get();
    if (!mesh) continue;
    // Copies into the existing elements, so Verts must already be as long as InitialVerts.
    std::copy(record.InitialVerts.begin(), record.InitialVerts.end(), record.Verts.begin());
    // Dents are computed from the blocks' own coordinates and written over Verts, so stale blocks
    // would bring old dents back at the next hit.
    record.Blocks.Assign(record.Verts);
    mesh->SetVertices(record.Verts);
    if (CalculateNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    record.Damaged = false;
    if (engine::MeshCollider* collider = record.DeformCollider.Get()) {
      // The pointer is the same as before; clearing it first makes the second assignment a change
      // of mesh.
      collider->sharedMesh = nullptr;
      collider->sharedMesh = mesh;
    }
  }
}

void VehicleDamageController::ForceRestoreCar() {
  engine::RigidBody* rb = RB();
  if (MoveCarWhileRestoring && rb) {
    const Quaternion upright = HeadingOnly();
    rb->MovePosition(rb->Position() + Vector3::Up());
    rb->MoveRotation(upright);
  }
  SetUndamagedMeshes();
  for (const auto& ref : DetachableObjects)
    if (DetachableObject* panel = ref.Get()) panel->RestoreObject();
  for (DamageableObjectData& entry : DamageableObjects) {
    entry.Damage = 0;
    if (DamageableObject* part = entry.DamageableObject.Get()) part->RestoreObject();
  }
  for (const auto& ref : MoveObjects)
    if (MoveableDO* part = ref.Get()) part->RestoreObject();
  // Set outright after the parts, so InitialMass stands whatever their restoring did to the mass.
  if (rb) rb->mass = InitialMass;
}

engine::Task VehicleDamageController::SmoothRestoreCar() {
  engine::RigidBody* rb = RB();
  if (rb) {
    rb->mass = InitialMass;
    rb->SetVelocity(Vector3::Zero());
    rb->SetAngularVelocity(Vector3::Zero());
  }
  if (MoveCarWhileRestoring && rb) {
    // Kinematic until the end of the morph, so gravity and contacts don't pull the body away from
    // the scripted moves.
    rb->isKinematic = true;
    co_await LiftAndStraighten();
  }
  for (const auto& ref : DetachableObjects) {
    DetachableObject* panel = ref.Get();
    if (!panel) continue;
    // Only detached panels cost a pause: three of them take about 0.3 s at 0.1 s each.
    if (panel->IsDetached()) co_await engine::WaitForSeconds{timeBetweenRestoreObjects};
    // Looked up again because the panel may have been destroyed during the wait.
    if (DetachableObject* still = ref.Get()) still->RestoreObject();
  }
  for (const auto& ref : MoveObjects)
    if (MoveableDO* part = ref.Get()) part->RestoreObject();

  // The morph blends from these fixed copies; blending from Verts itself would compound c from
  // frame to frame. The snapshot list needs a slot per mesh beforehand.
  for (size_t i = 0; i < DamageableMeshes.size(); ++i)
    if (DamageableMeshes[i].Mesh) restoreSnapshots_[i] = DamageableMeshes[i].Verts;
  float t = 0;
  do {
    // At speed 2 the morph lasts about half a second; the speed must be positive for t to reach 1.
    t += engine::Time::DeltaTime() * SmoothRestoreSpeed;
    const float c = SmoothRestoreCurve.Evaluate(t);
    for (size_t r = 0; r < DamageableMeshes.size(); ++r) {
      DamageMeshData& record = DamageableMeshes[r];
      engine::Mesh* mesh = record.Mesh.Get();
      if (!mesh) continue;
      const std::vector<Vector3>& from = restoreSnapshots_[r];
      for (size_t i = 0; i < record.Verts.size(); ++i)
        record.Verts[i] = from[i] + (record.InitialVerts[i] - from[i]) * c;
      record.Blocks.Assign(record.Verts);  // a hit during the morph dents what is shown
      mesh->SetVertices(record.Verts);
      if (engine::MeshCollider* collider = record.DeformCollider.Get()) {
        collider->sharedMesh = nullptr;
        collider->sharedMesh = mesh;
      }
    }
    co_await engine::NextFrame{};
  } while (t < 1);

  // The curve need not end at exactly 1, and the morph leaves normals and bounds alone; this pass
  // settles all three.
  SetUndamagedMeshes();
  for (DamageableObjectData& entry : DamageableObjects) {
    entry.Damage = 0;
    if (DamageableObject* part = entry.DamageableObject.Get()) part->RestoreObject();
  }
  if (rb) rb->isKinematic = false;
}

engine::Task VehicleDamageController::LiftAndStraighten() {
  engine::RigidBody* rb = RB();
  if (!rb) co_return;
  const Vector3 startPosition = rb->Position();
  const Vector3 targetPosition = startPosition + Vector3::Up();
  const Quaternion startRotation = TR().Rotation();
  const Quaternion targetRotation = HeadingOnly();
  float t = 0;
  do {
    // With 0.02 s steps and speed 2, t grows by 0.08 and passes 1 on the 13th step, where the
    // clamp lands the body on the target.
    t += engine::Time::FixedDeltaTime() * SmoothRestoreSpeed * 2;
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    rb->MovePosition(Vector3::Lerp(startPosition, targetPosition, clamped));
    rb->MoveRotation(Quaternion::Slerp(startRotation, targetRotation, clamped));
    co_await engine::NextPhysicsStep{};
  } while (t < 1);
}

}  // namespace Zavrin
