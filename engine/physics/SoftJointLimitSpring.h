#pragma once
// Makes a limit soft: past it a spring (N per metre) and damper (N per m/s) pull back instead of a
// hard stop. A spring of 0 means a hard limit.
namespace engine {

template <typename T>
class TypeBuilder;

struct SoftJointLimitSpring {
  static constexpr const char* kTypeName = "SoftJointLimitSpring";
  float spring = 0.0f;
  float damper = 0.0f;

  static void Describe(TypeBuilder<SoftJointLimitSpring>& t);
};

}  // namespace engine
