/*
 * Hands ComPos to the rigid body once, at start. DrawDebug reads the field afresh, so a value
 * changed later moves the cross but not the body's centre of mass.
 */
#include "vehicles/SetCOMRB.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Debug.h"

namespace Zavrin {

void SetCOMRB::OnStart() {
  engine::RigidBody* rb = GetComponent<engine::RigidBody>();
  if (!rb) {
    engine::log::Error("[{}.SetCOMRB] Without Rigidbody", Owner().Name());
    GetRuntime().Destroy(this);
    return;
  }
  rb->SetCenterOfMass(ComPos);
}

void SetCOMRB::DrawDebug() const {
  constexpr float kRadius = 0.3f;
  const engine::Vector3 centre = Owner().TransformPoint(ComPos);
  const engine::Vector3 axes[] = {Owner().Right(), Owner().Up(), Owner().Forward()};
  // Half a line lies on either side of the centre, so each is 0.6 long and turns with the object.
  for (const engine::Vector3& axis : axes)
    engine::Debug::DrawLine(centre - axis * kRadius, centre + axis * kRadius, engine::Color::Green());
}

}  // namespace Zavrin
