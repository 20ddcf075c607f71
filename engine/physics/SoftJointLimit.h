#pragma once
// One limit of a configurable joint: a distance in metres (linear) or an angle in degrees.
namespace engine {

template <typename T>
class TypeBuilder;

struct SoftJointLimit {
  static constexpr const char* kTypeName = "SoftJointLimit";
  float limit = 0.0f;
  float bounciness = 0.0f;

  static void Describe(TypeBuilder<SoftJointLimit>& t);
};

}  // namespace engine
