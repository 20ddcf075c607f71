#pragma once
// How an Image shows part of itself (progress bars, gauges, cool-downs).
#include "engine/core/EnumNames.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<FillMethod> {
  static constexpr EnumEntry<FillMethod> kNames[] = {{FillMethod::None, "None"},
                                                     {FillMethod::Horizontal, "Horizontal"},
                                                     {FillMethod::Vertical, "Vertical"},
                                                     {FillMethod::Radial360, "Radial360"}};
};

}  // namespace engine
