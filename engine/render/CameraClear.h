#pragma once
// What a camera fills the screen with before drawing.
#include "engine/core/EnumNames.h"

namespace engine {

enum class CameraClear { Sky, SolidColor, DepthOnly };

template <>
struct EnumNames<CameraClear> {
  static constexpr EnumEntry<CameraClear> kNames[] = {{CameraClear::Sky, "Sky"},
                                                      {CameraClear::SolidColor, "SolidColor"},
                                                      {CameraClear::DepthOnly, "DepthOnly"}};
};

}  // namespace engine
