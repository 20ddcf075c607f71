#pragma once
// How RigidBody::AddForce and friends interpret their vector.
namespace engine {

enum class ForceMode {
  Force,           // newtons, applied over the next step (uses the mass)
  Acceleration,    // metres per second squared over the next step (ignores the mass)
  Impulse,         // newton-seconds, changes the velocity at once (uses the mass)
  VelocityChange,  // metres per second, changes the velocity at once (ignores the mass)
};

}  // namespace engine
