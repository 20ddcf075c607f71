#pragma once
// The freedom of one axis of a ConfigurableJoint.
#include "engine/core/EnumNames.h"

namespace engine {

enum class ConfigurableJointMotion { Locked, Limited, Free };

template <>
struct EnumNames<ConfigurableJointMotion> {
  static constexpr EnumEntry<ConfigurableJointMotion> kNames[] = {
      {ConfigurableJointMotion::Locked, "Locked"},
      {ConfigurableJointMotion::Limited, "Limited"},
      {ConfigurableJointMotion::Free, "Free"}};
};

}  // namespace engine
