#pragma once
#include <array>
#include <memory>
#include <vector>

#include "damage/DamageData.h"
#include "damage/DamageDataQueue.h"
#include "damage/DamageMeshData.h"
#include "damage/DamageableObjectData.h"
#include "damage/DetachableObject.h"
#include "damage/FalloffTable.h"
#include "damage/ICollisionDamageReceiver.h"
#include "damage/IDamageVehicle.h"
#include "damage/MoveableDO.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

// Turns the collisions of a vehicle into dents, part damage and score, and puts everything back on
// request. Sits on the vehicle's root beside its rigid body. Collisions become records in a bounded
// queue; each physics step handles a few of them and uploads the changed meshes once.
class VehicleDamageController : public engine::Component, public ICollisionDamageReceiver {
 public:
  VehicleDamageController();

  int score = 0;  // the value last written under "score"
  int bonus = 0;  // damaging collisions of this vehicle since the scene started

  float DamageFactor = 1;
  float MaxCollisionMagnitude = 50;  // cap of a hit vector; the dent radius is full at this length
  float MaxImpulseMagnitude = 35;    // cap of the scaled impulse of a sustained contact
  float MaxDeformRadiusInMaxMag = 3;
  float DeformMultiplier = 0.3f;
  engine::AnimationCurve DamageDistanceCurve;  // fall-off over (distance / radius)^2; must be set
  int MaxContactPoints = 3;                    // per collision, and records handled per step
  int MaxDamageQueueCount = 200;
  bool UseNoise = true;
  int NoiseSize = 10;
  bool CalculateNormals = true;
  bool MoveCarWhileRestoring = true;
  bool SmoothMeshRestore = true;
  engine::AnimationCurve SmoothRestoreCurve;
  float SmoothRestoreSpeed = 2;
  std::vector<engine::Ref<engine::MeshFilter>> IgnoreDeformMeshes;
  std::vector<engine::Ref<engine::MeshCollider>> IgnoreDeformColliders;
  std::vector<engine::Ref<engine::SceneObject>> IgnoreFindInChildsMeshesAndColliders;
  bool EnableLogAndGizmo = false;

  std::vector<DamageMeshData> DamageableMeshes;
  std::vector<engine::Ref<DetachableObject>> DetachableObjects;
  std::vector<DamageableObjectData> DamageableObjects;
  std::vector<engine::Ref<MoveableDO>> MoveObjects;
  engine::Vector3 LocalCenterPoint = engine::Vector3::Zero();

  engine::Event<const DamageData&> OnDamageAction;
  engine::Event<> OnRestoreAction;

  DamageDataQueue DamageQueue;
  float InitialMass = 0;
  bool NeedFinalizeInThisFrame = false;

  engine::SceneObject& TR() const { return Owner(); }
  engine::RigidBody* RB();
  IDamageVehicle* VehicleController();
  engine::Vector3 CenterPoint() const { return TR().TransformPoint(LocalCenterPoint); }
  bool IsInited() const { return isInited_; }

  void OnStart() override;
  void PerPhysicsStep() override;
  void OnCollisionEnter(const engine::Collision& collision) override { OnCollision(collision, false); }
  void OnCollisionStay(const engine::Collision& collision) override { OnCollision(collision, true); }

  void OnCollision(const engine::Collision& collision, bool fromStayCollistion) override;
  void DoSetDamage(DamageData data);
  void FinalizeDamage();
  void CopySettings(const VehicleDamageController& otherController);

  void RestoreCar();

  // Debug drawing of the last contacts when EnableLogAndGizmo is set.
  struct DebugContact {
    engine::Vector3 point, normal, force;
  };
  static constexpr int kDebugContacts = 20;
  const std::array<DebugContact, kDebugContacts>& DebugContacts() const { return debugContacts_; }

  static void Describe(engine::TypeBuilder<VehicleDamageController>& t);

 private:
  void CheckDamageQueue();
  void ForceRestoreCar();
  void SetUndamagedMeshes();
  engine::Task SmoothRestoreCar();
  engine::Task LiftAndStraighten();
  bool IgnoredByNode(const engine::SceneObject& node) const;
  engine::Vector3 OffsetInVehicle(const engine::SceneObject& node) const;
  void AddScore();
  engine::Quaternion HeadingOnly() const;

  bool isInited_ = false;
  bool hasCentre_ = false;
  engine::Ref<engine::RigidBody> m_RB;
  engine::Ref<engine::Component> m_VehicleController;
  bool vehicleLookedUp_ = false;
  std::vector<std::unique_ptr<engine::Mesh>> ownMeshes_;  // copies made for colliders without a mesh
  std::array<DebugContact, kDebugContacts> debugContacts_{};
  int debugNext_ = 0;

  // Smooth restoration state.
  float timeBetweenRestoreObjects = 0.1f;
  std::vector<std::vector<engine::Vector3>> restoreSnapshots_;

  FalloffTable falloff_;  // DamageDistanceCurve, sampled for the vertex loop
};

}  // namespace Zavrin
