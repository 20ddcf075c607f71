#pragma once
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Marks a trigger volume along a path where drivers entering it may use their boost.
class AITrigger : public engine::Component {
 public:
  float BoostProbability = 0;  // 0..1

  bool Boost() const { return BoostProbability > 0; }

  static void Describe(engine::TypeBuilder<AITrigger>& t) {
    t.Field("BoostProbability", &AITrigger::BoostProbability);
  }
};

}  // namespace Zavrin
