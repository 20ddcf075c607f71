/*
 * Integer wrapping and float rounding that stay defined at the edges of the 32-bit range.
 */
#include "foundation/MathExtentions.h"

#include <cmath>
#include <limits>

namespace Zavrin {

int32_t MathExtentions::Repeat(int32_t value, int32_t minValue, int32_t maxValue) {
  if (maxValue < minValue) return minValue;
  // The full 32-bit range has 2^32 values, which only the wider type can hold.
  const int64_t span = static_cast<int64_t>(maxValue) - minValue + 1;
  int64_t offset = (static_cast<int64_t>(value) - minValue) % span;
  // The remainder keeps the sign of the dividend: -1 in [0, 4] gives -1, then 4.
  if (offset < 0) offset += span;
  return static_cast<int32_t>(minValue + offset);
}

int32_t MathExtentions::ToInt(float value) {
  const double rounded = std::nearbyint(static_cast<double>(value));  // default mode: halves to even
  // Written as a negated range test so that NaN, which fails both comparisons, lands here too.
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

}  // namespace Zavrin
