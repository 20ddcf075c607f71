#pragma once
#include <cstdint>

namespace Zavrin {

struct MathExtentions {
  // `value` wrapped into [minValue, maxValue], for cycling through lists. An empty range
  // (maxValue < minValue) gives minValue.
  static int32_t Repeat(int32_t value, int32_t minValue, int32_t maxValue);
  static float Abs(float value) { return value < 0 ? -value : value; }
  static float Clamp(float value) { return Clamp(value, 0.0f, 1.0f); }
  // minValue wins when the bounds are crossed.
  static float Clamp(float value, float minValue, float maxValue) {
    if (value < minValue) return minValue;
    if (value > maxValue) return maxValue;
    return value;
  }
  static float AbsClamp(float value) {
    const float a = Abs(value);
    return a < 1.0f ? a : 1.0f;
  }
  // Nearest integer, halves to the even neighbour, in double precision. Values with no 32-bit
  // integer (infinities, NaN, out of range) give the smallest 32-bit integer.
  static int32_t ToInt(float value);
};

}  // namespace Zavrin
