/*
 * Aims an object at a target in the late frame update, working in its parent's frame. OnStart
 * drops the component if the target or the parent is absent; LateFrame tests both again, since
 * either may go later.
 */
#include "vehicles/LookAtTransform.h"

#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Runtime.h"

namespace Zavrin {

void LookAtTransform::OnStart() {
  const char* missing = !TargetTransform ? "a TargetTransform" : !Owner().Parent() ? "a parent" : nullptr;
  if (!missing) return;
  engine::log::Error("[{}] LookAtTransform without {}: it stays as it is", Owner().Name(), missing);
  GetRuntime().Destroy(this);
}

void LookAtTransform::LateFrame() {
  engine::SceneObject& self = Owner();
  const engine::SceneObject* target = TargetTransform.Get();
  const engine::SceneObject* parent = self.Parent();
  if (!target || !parent) return;
  const engine::Vector3 direction =
      parent->InverseTransformDirection(target->Position() - self.Position()) + LocalPositionOffset;
  // The offset multiplies on the right, so it turns about the already aimed axes.
  self.SetLocalRotation(engine::Quaternion::LookRotation(direction, engine::Vector3::Up()) *
                        engine::Quaternion::Euler(RotationOffset));
}

}  // namespace Zavrin
