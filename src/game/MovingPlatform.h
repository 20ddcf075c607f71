#pragma once
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector3.h"

namespace engine {
class RigidBody;
}

namespace Zavrin {

// Moves a kinematic platform from where it starts by `Travel` and back, easing in and out, once per
// `Period`. The body is moved (not teleported), so what stands on it is carried and what is in the
// way is pushed; coming down it stops above anything that moves and goes on once that has left.
class MovingPlatform : public engine::Component {
 public:
  engine::Vector3 Travel{0, 4, 0};  // metres, in world axes
  float Period = 10;                // seconds for the way there and back

  void OnStart() override;
  void PerPhysicsStep() override;
  // The offset from the start position `seconds` into the cycle.
  engine::Vector3 OffsetAt(double seconds) const;

  static void Describe(engine::TypeBuilder<MovingPlatform>& t) {
    t.Field("Travel", &MovingPlatform::Travel).Field("Period", &MovingPlatform::Period);
  }

 private:
  // Whether a moving body is within `descent` (and a small gap) under the platform.
  bool SomethingBelow(float descent) const;

  engine::Vector3 start_;
  double time_ = 0;
};

}  // namespace Zavrin
