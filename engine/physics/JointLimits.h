#pragma once
// Angle limits of a hinge, in degrees; bounciness 0..1 at the stops.
namespace engine {

template <typename T>
class TypeBuilder;

struct JointLimits {
  static constexpr const char* kTypeName = "JointLimits";
  float min = 0.0f;
  float max = 0.0f;
  float bounciness = 0.0f;

  static void Describe(TypeBuilder<JointLimits>& t);
};

}  // namespace engine
