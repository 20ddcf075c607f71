#pragma once
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// Gives the rigid body on its object a fixed centre of mass, whatever its shapes say.
class SetCOMRB : public engine::Component {
 public:
  engine::Vector3 ComPos = engine::Vector3::Zero();  // local to the body's object

  void OnStart() override;
  // A small cross of radius 0.3 m at the centre of mass, for looking at it in a debug view.
  void DrawDebug() const;

  static void Describe(engine::TypeBuilder<SetCOMRB>& t) { t.Field("ComPos", &SetCOMRB::ComPos); }
};

}  // namespace Zavrin
