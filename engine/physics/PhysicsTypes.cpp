/*
 * Tells the global type registry about the physics types. The Describe functions bind field names
 * to the members of the small joint records, and RegisterPhysicsTypes adds those records and then
 * the components under their names. A type has to be added here before the registry can know it by
 * name.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

// Each string is the name its field is registered under, so renaming the C++ member alone leaves
// the registered name as it was.
void JointLimits::Describe(TypeBuilder<JointLimits>& t) {
  t.Field("min", &JointLimits::min);
  t.Field("max", &JointLimits::max);
  t.Field("bounciness", &JointLimits::bounciness);
}

void JointSpring::Describe(TypeBuilder<JointSpring>& t) {
  t.Field("spring", &JointSpring::spring);
  t.Field("damper", &JointSpring::damper);
  t.Field("targetPosition", &JointSpring::targetPosition);
}

void SoftJointLimit::Describe(TypeBuilder<SoftJointLimit>& t) {
  t.Field("limit", &SoftJointLimit::limit);
  t.Field("bounciness", &SoftJointLimit::bounciness);
}

void SoftJointLimitSpring::Describe(TypeBuilder<SoftJointLimitSpring>& t) {
  t.Field("spring", &SoftJointLimitSpring::spring);
  t.Field("damper", &SoftJointLimitSpring::damper);
}

void RegisterPhysicsTypes() {
  TypeRegistry& r = TypeRegistry::Global();
  r.AddRecord<JointLimits>(JointLimits::kTypeName);
  r.AddRecord<JointSpring>(JointSpring::kTypeName);
  r.AddRecord<SoftJointLimit>(SoftJointLimit::kTypeName);
  r.AddRecord<SoftJointLimitSpring>(SoftJointLimitSpring::kTypeName);
  r.AddComponent<RigidBody>("RigidBody");
  // Collider and Joint are added ahead of the types that name them as their base in the second
  // template argument. WheelCollider names no base, so it is not registered as a kind of Collider.
  r.AddComponent<Collider>("Collider");
  r.AddComponent<BoxCollider, Collider>("BoxCollider");
  r.AddComponent<SphereCollider, Collider>("SphereCollider");
  r.AddComponent<CapsuleCollider, Collider>("CapsuleCollider");
  r.AddComponent<MeshCollider, Collider>("MeshCollider");
  r.AddComponent<CharacterController, Collider>("CharacterController");
  r.AddComponent<Joint>("Joint");
  r.AddComponent<HingeJoint, Joint>("HingeJoint");
  r.AddComponent<ConfigurableJoint, Joint>("ConfigurableJoint");
  r.AddComponent<WheelCollider>("WheelCollider");
}

}  // namespace engine
