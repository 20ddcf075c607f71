/*
 * Turns collision reports into dented meshes, damaged parts, shaken panels and score. OnStart
 * gathers what can be damaged and must run before any hit. OnCollision filters a report and queues
 * one entry per contact; CheckDamageQueue takes entries off and DoSetDamage applies each to
 * working copies of the vertices. FinalizeDamage then hands the changed vertices to the meshes and
 * colliders once per batch. First impacts are worked off at once, sustained contacts on the next
 * physics step.
 */
#include "damage/VehicleDamageController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/PerlinNoise.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "foundation/ActionExtentions.h"

namespace Zavrin {

using engine::Vector3;

namespace {

// An impulse of 5000 becomes 5, a size that OnCollision can compare directly with a relative speed
// in m/s.
constexpr float kImpulseScale = 0.001f;  // newton-seconds to the hit vector's units
constexpr float kTooSmall = 0.00001f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Shortens the vector and keeps its direction. The test for length above 0 prevents a division by
// zero if maxLength is negative.
Vector3 ClampLength(const Vector3& v, float maxLength) {
  const float length = v.Magnitude();
  return length > maxLength && length > 0 ? v * (maxLength / length) : v;
}

bool Holds(const std::vector<engine::Ref<engine::MeshFilter>>& list, const engine::MeshFilter* filter) {
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == filter; });
}
bool Holds(const std::vector<engine::Ref<engine::MeshCollider>>& list, const engine::MeshCollider* collider) {
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == collider; });
}

}  // namespace

VehicleDamageController::VehicleDamageController() {
  using engine::Keyframe;
  using engine::WeightedMode;
  SmoothRestoreCurve = engine::AnimationCurve{Keyframe(0, 0, -0.8f, -0.8f, 0, 0.8f, WeightedMode::None),
                                              Keyframe(1, 1, -1.4f, -1.4f, 0.7f, -0.1f, WeightedMode::None)};
}

void VehicleDamageController::Describe(engine::TypeBuilder<VehicleDamageController>& t) {
  using C = VehicleDamageController;
  t.Field("DamageFactor", &C::DamageFactor)
      .Field("MaxCollisionMagnitude", &C::MaxCollisionMagnitude)
      .Field("MaxImpulseMagnitude", &C::MaxImpulseMagnitude)
      .Field("MaxDeformRadiusInMaxMag", &C::MaxDeformRadiusInMaxMag)
      .Field("DeformMultiplier", &C::DeformMultiplier)
      .Field("DamageDistanceCurve", &C::DamageDistanceCurve)
      .Field("MaxContactPoints", &C::MaxContactPoints)
      .Field("MaxDamageQueueCount", &C::MaxDamageQueueCount)
      .Field("UseNoise", &C::UseNoise)
      .Field("NoiseSize", &C::NoiseSize)
      .Field("CalculateNormals", &C::CalculateNormals)
      .Field("MoveCarWhileRestoring", &C::MoveCarWhileRestoring)
      .Field("SmoothMeshRestore", &C::SmoothMeshRestore)
      .Field("SmoothRestoreCurve", &C::SmoothRestoreCurve)
      .Field("SmoothRestoreSpeed", &C::SmoothRestoreSpeed)
      .Field("IgnoreDeformMeshes", &C::IgnoreDeformMeshes)
      .Field("IgnoreDeformColliders", &C::IgnoreDeformColliders)
      .Field("IgnoreFindInChildsMeshesAndColliders", &C::IgnoreFindInChildsMeshesAndColliders)
      .Field("EnableLogAndGizmo", &C::EnableLogAndGizmo);
}

engine::RigidBody* VehicleDamageController::RB() {
  // Looked up on first use and kept; while there is no body, each call searches again and returns
  // null.
  if (!m_RB) m_RB = GetComponent<engine::RigidBody>();
  return m_RB.Get();
}

IDamageVehicle* VehicleDamageController::VehicleController() {
  if (!vehicleLookedUp_ || !m_VehicleController) {
    vehicleLookedUp_ = true;
    // IDamageVehicle is not itself a Component, so the reference is held as a Component and cast
    // across to the interface on the way out. A search that found nothing is repeated on the next
    // call.
    m_VehicleController = dynamic_cast<engine::Component*>(GetComponent<IDamageVehicle>());
  }
  return dynamic_cast<IDamageVehicle*>(m_VehicleController.Get());
}

bool VehicleDamageController::IgnoredByNode(const engine::SceneObject& node) const {
  // Starts at the parent, so a listed node shuts out what hangs below it but not a mesh or
  // collider on the node itself.
  for (const engine::SceneObject* above = node.Parent(); above; above = above->Parent())
    for (const auto& ignored : IgnoreFindInChildsMeshesAndColliders)
      if (ignored.Get() == above) return true;
  return false;
}

Vector3 VehicleDamageController::OffsetInVehicle(const engine::SceneObject& node) const {
  // Local positions summed up to the vehicle, without rotation or scale: the body centre only has to
  // be roughly in the middle, and the vehicle's own placement in the world must not count.
  Vector3 offset = Vector3::Zero();
  // Stops before adding the vehicle's own position. A node at (0, 1, 0) under one at (1, 0, 0) on
  // the vehicle gives (1, 1, 0).
  for (const engine::SceneObject* o = &node; o && o != &TR(); o = o->Parent())
    offset = offset + o->LocalPosition();
  return offset;
}

// The order matters: visible meshes come first so that the collider pass can tell which colliders
// they already cover, and the centre and the buffers are worked out from the finished list of
// records.
void VehicleDamageController::OnStart() {
  engine::SceneObject& self = TR();
  InitialMass = RB() ? RB()->mass : 0;
  if (DamageDistanceCurve.Length() == 0)
    engine::log::Error(
        "[{}] VehicleDamageController has no DamageDistanceCurve: collisions score but dent nothing",
        self.Name());

  DamageableMeshes.clear();
  ownMeshes_.clear();
  std::vector<engine::MeshFilter*> filters;
  self.GetComponentsInChildren(filters, false);
  for (engine::MeshFilter* filter : filters) {
    if (Holds(IgnoreDeformMeshes, filter) || IgnoredByNode(filter->Owner())) continue;
    if (!filter->SharedMesh()) continue;
    if (!filter->SharedMesh()->IsReadable()) {
      engine::log::Error("[{}] mesh \"{}\" cannot be read: it is not deformed", filter->Owner().Name(),
                         filter->SharedMesh()->Name());
      continue;
    }
    engine::Mesh* mesh = filter->GetMesh();
    DamageMeshData record;
    record.Node = &filter->Owner();
    record.Mesh = mesh;
    // InitialVerts keeps the undamaged shape, while Verts gathers the dents and is what
    // FinalizeDamage uploads.
    record.InitialVerts = mesh->Vertices();
    record.Verts = mesh->Vertices();
    engine::MeshCollider* collider = filter->Owner().GetComponent<engine::MeshCollider>();
    if (collider && !Holds(IgnoreDeformColliders, collider)) {
      // A collider on the same node takes over the visible mesh in place of its own, so one record
      // deforms both.
      collider->sharedMesh = mesh;
      record.DeformCollider = collider;
    }
    DamageableMeshes.push_back(std::move(record));
  }
  if (DamageableMeshes.empty())
    engine::log::ErrorText("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");

  std::vector<engine::MeshCollider*> colliders;
  self.GetComponentsInChildren(colliders, false);
  for (engine::MeshCollider* collider : colliders) {
    if (Holds(IgnoreDeformColliders, collider) || IgnoredByNode(collider->Owner())) continue;
    const engine::Mesh* source = collider->sharedMesh.Get();
    if (!source) continue;
    if (!source->IsReadable()) {
      engine::log::Error("[{}] collider mesh \"{}\" cannot be read: it is not deformed",
                         collider->Owner().Name(), source->Name());
      continue;
    }
    // Colliders tied to a visible mesh above already have a record; a second one would dent a
    // separate copy and the two would compete for the same collider.
    const bool held =
        std::any_of(DamageableMeshes.begin(), DamageableMeshes.end(),
                    [&](const DamageMeshData& r) { return r.DeformCollider.Get() == collider; });
    if (held) continue;
    // The collider keeps its own mesh until the first finalisation hands it this copy.
    std::unique_ptr<engine::Mesh> copy = source->Clone();
    copy->SetName(source->Name() + " (deformed)");
    DamageMeshData record;
    record.Node = &collider->Owner();
    record.DeformCollider = collider;
    record.Mesh = copy.get();
    record.InitialVerts = copy->Vertices();
    record.Verts = copy->Vertices();
    // ownMeshes_ owns the copy and the record only refers to it. Moving the unique_ptr leaves the
    // mesh at the same address, so the pointer taken above stays valid.
    ownMeshes_.push_back(std::move(copy));
    DamageableMeshes.push_back(std::move(record));
  }

  DetachableObjects.clear();
  std::vector<DetachableObject*> panels;
  self.GetComponentsInChildren(panels, false);
  for (DetachableObject* panel : panels) DetachableObjects.emplace_back(panel);
  DamageableObjects.clear();
  std::vector<DamageableObject*> parts;
  self.GetComponentsInChildren(parts, false);
  // A MoveableDO is also a DamageableObject, so one part can stand in both lists: a hit then
  // lowers its health through this one and shifts it through MoveObjects.
  for (DamageableObject* part : parts) DamageableObjects.emplace_back(part);
  MoveObjects.clear();
  std::vector<MoveableDO*> movables;
  self.GetComponentsInChildren(movables, true);
  for (MoveableDO* part : movables) MoveObjects.emplace_back(part);

  // A plain average over the vertices, so dense meshes weigh more: 300 vertices around x = 1 and
  // 100 around x = -1 put the centre at x = 0.5. Records made for colliders count too.
  Vector3 sum = Vector3::Zero();
  size_t count = 0;
  for (const DamageMeshData& record : DamageableMeshes) {
    const Vector3 offset = OffsetInVehicle(*record.Node.Get());
    for (const Vector3& v : record.Mesh.Get()->Vertices()) sum = sum + (v + offset);
    count += record.Mesh.Get()->VertexCount();
  }
  // No vertex at all: the centre stays at the origin and sustained hits are not turned around.
  LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : Vector3::Zero();
  hasCentre_ = count > 0;

  // Everything a hit or a restoration needs later is sized now.
  DamageQueue.Reserve(static_cast<size_t>(std::max(MaxDamageQueueCount, 0)) +
                      engine::Collision::kMaxContacts + 1);
  restoreSnapshots_.resize(DamageableMeshes.size());
  for (size_t i = 0; i < DamageableMeshes.size(); ++i) {
    restoreSnapshots_[i].reserve(DamageableMeshes[i].Verts.size());
    DamageableMeshes[i].Blocks.Assign(DamageableMeshes[i].Verts);
  }
  // Sampled here so the first hit need not pay for it; DoSetDamage calls Follow again, which
  // returns early while the keys are unchanged.
  if (DamageDistanceCurve.Length() > 0) falloff_.Follow(DamageDistanceCurve);
  isInited_ = true;
}

void VehicleDamageController::PerPhysicsStep() {
  // Sustained contacts only queue their hits, so this is where they take effect, along with
  // whatever earlier calls left over.
  CheckDamageQueue();
  const double now = engine::Time::GameTime();
  for (const auto& ref : DetachableObjects)
    if (DetachableObject* panel = ref.Get()) panel->ClearAwayDebris(now);
}

void VehicleDamageController::AddScore() {
  // Only the player's crashes pay: computer drivers' would hand the player cars for nothing, and
  // their log lines would bury the race's output. A bare body without a vehicle scores as before.
  const IDamageVehicle* vehicle = VehicleController();
  if (vehicle && !vehicle->DamageIsPlayerVehicle()) {
    // Stops at the largest int, because signed overflow is undefined behaviour.
    if (bonus < std::numeric_limits<int>::max()) ++bonus;
    return;
  }
  engine::PreferenceStore* prefs = engine::PreferenceStore::Current();
  const int64_t stored = prefs ? prefs->GetInt("score", 0) : score;
  // Integer division: with bonus at 98 the crash adds 0, at 99 it adds 1 and at 199 it adds 2. The
  // sum is taken in 64 bits so that it can be capped below instead of overflowing.
  const int64_t next = stored + (static_cast<int64_t>(bonus) + 1) / 100;
  if (bonus < std::numeric_limits<int>::max()) ++bonus;
  score = static_cast<int>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max()));
  if (prefs) prefs->SetInt("score", score);
  // Formatted on the stack: a car grinding along a wall scores every step.
  char text[160];
  const auto written = fmt::format_to_n(text, sizeof(text), "[{}] score {}", TR().Name(), score);
  // format_to_n reports the length the whole text would have had, so a 200-character line gives
  // 200 although only 160 were written; the view must not reach past the buffer.
  engine::log::InfoText(std::string_view(text, std::min(written.size, sizeof(text))));
}

void VehicleDamageController::OnCollision(const engine::Collision& collision, bool fromStayCollistion) {
  // Checked before adding and still open at exactly the limit, so a report can overshoot it by its
  // own contacts: with a limit of 10 and 10 waiting, two contacts make 12. OnStart reserves room
  // for the largest overshoot.
  if (DamageQueue.Count() > static_cast<size_t>(std::max(MaxDamageQueueCount, 0))) return;
  if (IDamageVehicle* vehicle = VehicleController(); vehicle && !vehicle->DamageIsLocalVehicle()) return;

  const int n = std::max(
      0, std::min(collision.contactCount, std::min(MaxContactPoints, engine::Collision::kMaxContacts)));
  bool finite = Finite(collision.impulse) && Finite(collision.relativeVelocity);
  for (int i = 0; i < n; ++i)
    finite = finite && Finite(collision.contacts[i].point) && Finite(collision.contacts[i].normal);
  if (!finite) {
    // One broken report must not leave NaN in the vertices, the health or the score.
    engine::log::Error("[{}] a collision report with a non-finite impulse, velocity or contact was ignored",
                       TR().Name());
    return;
  }

  const float impulseLength = collision.impulse.Magnitude();
  // MaxImpulseMagnitude must not be negative, since std::clamp needs its upper bound to be no
  // lower than the 0 given as its lower one.
  const float I = std::clamp(impulseLength * kImpulseScale, 0.0f, MaxImpulseMagnitude);
  const float V = collision.relativeVelocity.Magnitude();

  // Softens hits from much lighter moving bodies. A 60 kg object against a 1500 kg car gives r =
  // 0.04 and a factor of 0.2; above r = 0.1 the factor stays 1, as it does for walls, kinematic
  // bodies or an unknown own mass.
  float massFactor = 1;
  if (const engine::RigidBody* other = collision.rigidbody.Get(); other && !other->isKinematic) {
    const float own = RB() ? RB()->mass : 0;
    const float r = own > 0 ? std::clamp(other->mass / own, 0.0f, 1.0f) : 1.0f;
    if (r <= 0.1f) massFactor = std::sqrt(r);
  }

  // A first impact is judged by speed alone. A sustained contact may have little relative speed
  // and still press hard, so the larger of speed and scaled impulse counts.
  const float S = fromStayCollistion ? std::max(V, I) : V;
  // With DamageFactor 0.5, S must exceed 2. Weaker touches return before AddScore, so they neither
  // pay nor dent; the negated test also turns away NaN.
  if (!(S * DamageFactor > 1)) return;
  AddScore();

  Vector3 F = Vector3::Zero();
  Vector3 N = Vector3::Zero();
  // When the push outweighs the speed, the contacts of this report share the impulse as their
  // force and its direction as their normal.
  if (I > V && fromStayCollistion) {
    F = ClampLength(collision.impulse * kImpulseScale, MaxImpulseMagnitude);
    N = impulseLength > kTooSmall ? collision.impulse / impulseLength : Vector3::Zero();
  }
  const Vector3 centre = CenterPoint();
  for (int i = 0; i < n; ++i) {
    const engine::ContactPoint& contact = collision.contacts[i];
    Vector3 force = F;
    Vector3 normal = N;
    if (fromStayCollistion) {
      if (V > I) {
        N = normal = contact.normal;
        F = force = collision.relativeVelocity;
      }
      // A sustained push is aimed into the body, whichever side reported it.
      if (hasCentre_ && Vector3::Dot(force, contact.point - centre) > 0) {
        // A contact 2 in front of the centre with force (0, 0, 5) gives a positive dot product, so
        // the force becomes (0, 0, -5). The normal turns with it, which keeps the angle between
        // the two that DoSetDamage measures.
        force = -force;
        normal = -normal;
      }
    } else {
      force = collision.relativeVelocity;
      normal = contact.normal;
    }
    DamageData data;
    data.DamagePoint = contact.point;
    data.DamageForce = force;
    data.SurfaceNormal = normal;
    data.MassFactor = massFactor;
    // Four contacts give 0.25 each. Only the damage to parts is shared out this way; dents, shifts
    // and panel forces take each contact at full strength. With no contacts the loop never runs,
    // so there is no division by zero.
    data.DamageMultiplier = 1.0f / static_cast<float>(n);
    DamageQueue.Enqueue(data);
    if (EnableLogAndGizmo) {
      debugContacts_[static_cast<size_t>(debugNext_)] = {contact.point, normal, force};
      // A ring: once kDebugContacts entries are filled, the oldest is overwritten.
      debugNext_ = (debugNext_ + 1) % kDebugContacts;
    }
  }
  if (EnableLogAndGizmo) {
    if (V > I || !fromStayCollistion)
      engine::log::Info("relativeVelocity {}", V);
    else
      engine::log::Info("impuls {}", I);
  }
  if (!fromStayCollistion) CheckDamageQueue();
}

// Handles at most MaxContactPoints entries per call and leaves the rest queued: ten entries with a
// limit of 4 take three calls, of 4, 4 and 2. Uploading meshes and refreshing colliders is left
// until after the loop, so it happens once per batch and not once per hit.
void VehicleDamageController::CheckDamageQueue() {
  int handled = 0;
  while (!DamageQueue.Empty() && handled < MaxContactPoints) {
    DoSetDamage(DamageQueue.Dequeue());
    ++handled;
  }
  if (NeedFinalizeInThisFrame) {
    FinalizeDamage();
    NeedFinalizeInThisFrame = false;
  }
}

// Works out the hit's direction, strength and radius, then applies them in turn to mesh vertices,
// parts, movable parts and panels. Mesh uploads and part damage wait for FinalizeDamage; shifts
// and panel forces act at once.
void VehicleDamageController::DoSetDamage(DamageData data) {
  const Vector3 F = ClampLength(data.DamageForce, MaxCollisionMagnitude);
  const float m = F.Magnitude();
  const Vector3 D = m > kTooSmall ? F / m : Vector3::Zero();

  // The cosine between the surface normal and the force. A force pointing against the normal is
  // clamped to 0 and the hit is dropped below.
  const float k1 = std::clamp(Vector3::Dot(data.SurfaceNormal, D), 0.0f, 1.0f);
  const Vector3 toCentre = CenterPoint() - data.DamagePoint;
  const float toCentreLength = toCentre.Magnitude();
  const Vector3 C = toCentreLength > kTooSmall ? toCentre / toCentreLength : Vector3::Zero();
  // Strongest (0.6) for a head-on hit aimed at the centre; a glancing one barely counts.
  const float k = k1 * (Vector3::Dot(D, C) + 1) * 0.3f;
  // A square hit passing sideways to the centre has k = 0.3. With k1 at 0.05 the same hit has
  // 0.015 and is ignored.
  if (!(k > 0.02f)) return;
  if (DamageDistanceCurve.Length() == 0) return;  // reported at start
  falloff_.Follow(DamageDistanceCurve);

  const float P = m * DamageFactor * data.MassFactor;
  // The radius grows with strength: for a MaxDeformRadiusInMaxMag of 0.5 and a
  // MaxCollisionMagnitude of 20, a force of 10 with both factors at 1 reaches 0.25.
  const float R = MaxDeformRadiusInMaxMag * P / MaxCollisionMagnitude;
  // MassFactor is absent here, so a light object narrows the dent through R but does not reduce
  // its peak depth. A force of 10 with k = 0.6 and the other factors at 1 moves a vertex by at
  // most 0.06 before noise.
  const float s = DamageFactor * k * 0.01f;
  const float R2 = R * R;
  // A zero, NaN or infinite radius must stop here, or the reciprocal below would carry infinity,
  // NaN or zero into the distance tests.
  if (!(R2 > 0) || !std::isfinite(R2)) return;
  const float inverseR2 = 1.0f / R2;

  for (DamageMeshData& record : DamageableMeshes) {
    engine::SceneObject* node = record.Node.Get();
    const engine::Mesh* mesh = record.Mesh.Get();
    if (!node || !mesh) continue;
    const Vector3 L = node->InverseTransformPoint(data.DamagePoint);
    const engine::Bounds& bounds = mesh->GetBounds();
    // A cheap rejection before touching vertices: a point lying more than half the radius outside
    // the box on any axis leaves this mesh alone. The box dates from the last FinalizeDamage, not
    // from dents made earlier in this batch.
    const Vector3 lo = bounds.Min() - Vector3::One() * (R * 0.5f);
    const Vector3 hi = bounds.Max() + Vector3::One() * (R * 0.5f);
    if (L.x < lo.x || L.x > hi.x || L.y < lo.y || L.y > hi.y || L.z < lo.z || L.z > hi.z) continue;
    const Vector3 step = node->InverseTransformDirection(F) * (s * DeformMultiplier);
    VertexBlocks& blocks = record.Blocks;
    if (blocks.Count() != record.Verts.size()) blocks.Assign(record.Verts);  // only a swapped mesh
    if (!blocks.Dent(L, R2, step, falloff_, UseNoise, static_cast<float>(NoiseSize), record.Verts.data()))
      continue;
    // Marks the record for upload; meshes that Dent left unchanged are skipped by FinalizeDamage.
    record.Damaged = true;
  }

  for (DamageableObjectData& entry : DamageableObjects) {
    const DamageableObject* part = entry.DamageableObject.Get();
    if (!part || part->Health <= 0) continue;
    const Vector3 W = part->Owner().TransformPoint(part->LocalCenterPoint());
    const float d2 = (W - data.DamagePoint).SqrMagnitude();
    // The curve is read at squared distance over squared radius, so a part at half the radius
    // reads it at 0.25 and not at 0.5. The result is only noted here and takes effect in
    // ApplyDamage.
    if (d2 < R2)
      entry.TrySetMaxDamage(P * DamageDistanceCurve.Evaluate(d2 * inverseR2) * k * data.DamageMultiplier);
  }

  for (const auto& ref : MoveObjects) {
    MoveableDO* part = ref.Get();
    // Parts with no health left stay where they are.
    if (!part || part->Health <= 0) continue;
    const Vector3 f = part->Owner().InverseTransformDirection(F);
    const Vector3 W = part->Owner().TransformPoint(part->LocalCenterPoint());
    const float d2 = (W - data.DamagePoint).SqrMagnitude();
    if (d2 < R2) part->MoveObject(f * (s * DamageDistanceCurve.Evaluate(d2 * inverseR2) * DeformMultiplier));
  }

  for (const auto& ref : DetachableObjects) {
    DetachableObject* panel = ref.Get();
    if (!panel) continue;
    const Vector3 L = panel->Owner().InverseTransformPoint(data.DamagePoint);
    // Each check point within the radius passes on its own force, so a panel with three points in
    // reach gets three calls from one hit.
    for (const Vector3& p : panel->DamageCheckPoints) {
      const float d2 = (p - L).SqrMagnitude();
      if (d2 < R2) panel->SetDamageForce(P * k * DamageDistanceCurve.Evaluate(d2 * inverseR2));
    }
  }

  // Listeners receive the hit as it was queued, with its force not yet limited to
  // MaxCollisionMagnitude, and before the meshes show the dent.
  ActionExtentions::SafeInvoke(OnDamageAction, data);
  // Set even when no mesh was reached, because noted part damage also waits for FinalizeDamage.
  NeedFinalizeInThisFrame = true;
}

void VehicleDamageController::FinalizeDamage() {
  for (DamageMeshData& record : DamageableMeshes) {
    if (!record.Damaged) continue;
    if (engine::Mesh* mesh = record.Mesh.Get()) {
      // The new vertices must be in place before normals and bounds are recomputed from them;
      // DoSetDamage relies on those bounds to reject distant hits.
      mesh->SetVertices(record.Verts);
      if (CalculateNormals) mesh->RecalculateNormals();
      mesh->RecalculateBounds();
      if (engine::MeshCollider* collider = record.DeformCollider.Get()) {
        // Handing the mesh over again makes the collision shape follow it.
        collider->sharedMesh = nullptr;
        collider->sharedMesh = mesh;
      }
    }
    record.Damaged = false;
  }
  // Runs over all parts whether or not a mesh changed, since a hit can reach a part without
  // denting anything.
  for (DamageableObjectData& entry : DamageableObjects) entry.ApplyDamage();
  NeedFinalizeInThisFrame = false;
}

// Copies the tuning values but not the ignore lists, which name objects of one particular vehicle,
// nor the logging switch. A tuning value added to Describe needs a line here as well.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
  DamageFactor = other.DamageFactor;
  MaxCollisionMagnitude = other.MaxCollisionMagnitude;
  MaxImpulseMagnitude = other.MaxImpulseMagnitude;
  MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
  DeformMultiplier = other.DeformMultiplier;
  // The fall-off table is not copied; the next hit that gets past the strength test resamples it
  // if the keys differ.
  DamageDistanceCurve = other.DamageDistanceCurve;
  MaxContactPoints = other.MaxContactPoints;
  MaxDamageQueueCount = other.MaxDamageQueueCount;
  UseNoise = other.UseNoise;
  NoiseSize = other.NoiseSize;
  CalculateNormals = other.CalculateNormals;
  MoveCarWhileRestoring = other.MoveCarWhileRestoring;
  SmoothMeshRestore = other.SmoothMeshRestore;
  SmoothRestoreSpeed = other.SmoothRestoreSpeed;
  // Emptied first, so this controller's own keys do not mix with the copied ones.
  SmoothRestoreCurve = engine::AnimationCurve();
  for (const engine::Keyframe& key : other.SmoothRestoreCurve.Keys()) SmoothRestoreCurve.AddKey(key);
}

}  // namespace Zavrin
