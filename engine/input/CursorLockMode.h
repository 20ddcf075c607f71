#pragma once
// None: the cursor moves freely. Locked: hidden and held in the window; only mouse deltas move (for
// mouse-look). Confined: visible but kept inside the window.
#include "engine/core/EnumNames.h"

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

template <>
struct EnumNames<CursorLockMode> {
  static constexpr EnumEntry<CursorLockMode> kNames[] = {{CursorLockMode::None, "None"},
                                                         {CursorLockMode::Locked, "Locked"},
                                                         {CursorLockMode::Confined, "Confined"}};
};

}  // namespace engine
