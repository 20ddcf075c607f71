#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "ground/GroundConfig.h"

namespace Zavrin {

// Sits on the object that carries a ground's collider and says which surface is at a point of it.
class IGroundEntity : public engine::Component {
 public:
  // The surface at a world position; null when there is none to give.
  virtual const GroundConfig* GetGroundConfig(const engine::Vector3& position) = 0;
};

}  // namespace Zavrin
