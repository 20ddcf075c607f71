/*
 * Projects a vector onto the horizontal plane by zeroing its height.
 */
#pragma once
#include "engine/core/Vector3.h"

namespace Zavrin {

struct VectorExtentions {
  static engine::Vector3 ZeroHeight(const engine::Vector3& v) { return {v.x, 0, v.z}; }
};

}  // namespace Zavrin
