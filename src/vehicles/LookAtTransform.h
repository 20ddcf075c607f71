#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// A visual part that keeps pointing at a target every frame (a mirror, a gauge needle, a lamp). It
// turns in its parent's frame, so it needs a parent.
class LookAtTransform : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> TargetTransform;
  engine::Vector3 LocalPositionOffset = engine::Vector3::Zero();  // added to the direction, parent's frame
  engine::Vector3 RotationOffset = engine::Vector3::Zero();       // Euler degrees after the look rotation
  engine::Ref<engine::SceneObject> ParentTransform;  // kept for the designer; the object's own parent is used

  void OnStart() override;
  void LateFrame() override;

  static void Describe(engine::TypeBuilder<LookAtTransform>& t) {
    t.Field("TargetTransform", &LookAtTransform::TargetTransform)
        .Field("LocalPositionOffset", &LookAtTransform::LocalPositionOffset)
        .Field("RotationOffset", &LookAtTransform::RotationOffset)
        .Field("ParentTransform", &LookAtTransform::ParentTransform);
  }
};

}  // namespace Zavrin
