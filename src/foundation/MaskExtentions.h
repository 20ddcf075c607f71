#pragma once
#include <cstdint>

#include "engine/core/LayerMask.h"

namespace Zavrin {

struct MaskExtentions {
  // Layer numbers wrap at 32: layer 33 tests bit 1.
  static bool LayerInMask(engine::LayerMask mask, int layer) {
    return (mask.value >> (static_cast<uint32_t>(layer) & 31u)) & 1u;
  }
};

}  // namespace Zavrin
