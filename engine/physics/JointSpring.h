#pragma once
// A hinge spring: torque per radian away from targetPosition (degrees) and damping per rad/s.
namespace engine {

template <typename T>
class TypeBuilder;

struct JointSpring {
  static constexpr const char* kTypeName = "JointSpring";
  float spring = 0.0f;
  float damper = 0.0f;
  float targetPosition = 0.0f;

  static void Describe(TypeBuilder<JointSpring>& t);
};

}  // namespace engine
