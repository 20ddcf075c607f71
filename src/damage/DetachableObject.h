#pragma once
#include <utility>
#include <vector>

#include "damage/DamageableObject.h"
#include "damage/ICollisionDamageReceiver.h"
#include "damage/IDamageVehicle.h"
#include "damage/PartJoint.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/RigidBody.h"

namespace Zavrin {

// A body panel (door, bonnet, boot lid, bumper): fixed to the car until enough crash force shakes it
// loose, then it swings on a hinge on the car's body, and at last it breaks off and falls free.
class DetachableObject : public engine::Component {
 public:
  float Mass = 0.1f;  // of the panel's own body once loose; also taken off the car body's mass
  float Drag = 0;
  float AngularDrag = 0.05f;
  float LooseForce = 1;           // force that shakes it loose; 0 = loose from the start
  float BreakForce = 25;          // the hinge gives way above this
  std::vector<PartJoint> Joints;  // the hinges it may hang on; one is picked when it comes loose
  std::vector<engine::Vector3> DamageCheckPoints{engine::Vector3::Zero()};  // local; where hits are felt
  bool UseLoseHealth = true;  // add hits up (true) or wait for one hit of LooseForce (false)
  bool DisableCollidersBeetwenLoseAndDetach = false;
  bool ChildsIsDestroyed = false;  // the parts mounted on it have been killed
  std::vector<engine::Ref<DamageableObject>> DestroyableChilds;
  std::vector<std::pair<engine::Ref<engine::Collider>, bool>> CollidersWithState;  // enabled at start
  engine::Ref<engine::SceneObject> TR;
  engine::Ref<engine::RigidBody> RB;
  engine::Ref<engine::RigidBody> ParentBody;                      // the car's body
  engine::Ref<ICollisionDamageReceiver> VehicleDamageController;  // nearest among the parents
  engine::Ref<IDamageVehicle> Vehicle;                            // beside that damage controller
  engine::Vector3 OnStartJointPos = engine::Vector3::Zero();      // hinge anchor, parent's space
  float LooseHealth = 0;                                          // force still needed before it comes loose

  bool IsLoose() const { return isLoose_; }
  bool IsDetached() const { return isDetached_; }
  // Game time it came off (meaningful while detached).
  double DetachedTime() const { return detachedTime_; }
  // A panel lying off the car this long is cleared away (hidden until the car is repaired): debris
  // left on the racing line trips every car that comes by.
  static constexpr double kDebrisLifetime = 5.0;
  // Hides the panel once it has lain off the car for kDebrisLifetime; true when it did.
  bool ClearAwayDebris(double now);
  engine::HingeJoint* Hinge() const { return hinge_.Get(); }
  const engine::Vector3& InitialPos() const { return initialPos_; }

  PartJoint chosenJoint;
  float DetachTimer = 0;  // seconds above the detach speed
  engine::Quaternion InitialRot = engine::Quaternion::Identity();
  engine::Ref<engine::SceneObject> InitialParent;

  engine::Event<> OnLoseAction;
  engine::Event<> OnDetachAction;

  void OnStart() override;
  void PerFrame() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  // The engine broke the hinge.
  void OnJointBreak(float breakForce) override;

  void SetDamageForce(float force);
  void SetAsLoose();
  void BreakOff();
  void RestoreObject();

  static void Describe(engine::TypeBuilder<DetachableObject>& t) {
    t.Field("Mass", &DetachableObject::Mass)
        .Field("Drag", &DetachableObject::Drag)
        .Field("AngularDrag", &DetachableObject::AngularDrag)
        .Field("LooseForce", &DetachableObject::LooseForce)
        .Field("BreakForce", &DetachableObject::BreakForce)
        .Field("Joints", &DetachableObject::Joints)
        .Field("DamageCheckPoints", &DetachableObject::DamageCheckPoints)
        .Field("UseLoseHealth", &DetachableObject::UseLoseHealth)
        .Field("DisableCollidersBeetwenLoseAndDetach",
               &DetachableObject::DisableCollidersBeetwenLoseAndDetach);
  }

 private:
  // Whether the hinge is more than half a metre from where it was made (or there is none).
  bool HingeIsTooFar() const;

  bool isLoose_ = false;
  bool isDetached_ = false;
  double detachedTime_ = 0;
  // The layer of each collider's object before it fell off (see BreakOff).
  std::vector<std::pair<engine::Ref<engine::SceneObject>, int>> layersBeforeDebris_;
  engine::Ref<engine::HingeJoint> hinge_;
  engine::Vector3 initialPos_ = engine::Vector3::Zero();
  bool lostBodyLogged_ = false;
};

}  // namespace Zavrin
