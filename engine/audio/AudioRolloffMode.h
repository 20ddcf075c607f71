#pragma once
// How a positional sound fades with distance from the listener (d = distance, min/max = the
// source's minDistance/maxDistance):
//   Logarithmic: 1 up to min, then min / d (inverse distance: -6 dB per doubling), held at
//                min / max beyond max.
//   Linear:      1 up to min, falling in a straight line to 0 at max, 0 beyond.
#include "engine/core/EnumNames.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };

template <>
struct EnumNames<AudioRolloffMode> {
  static constexpr EnumEntry<AudioRolloffMode> kNames[] = {{AudioRolloffMode::Logarithmic, "Logarithmic"},
                                                           {AudioRolloffMode::Linear, "Linear"}};
};

// The fade at `distance` metres (0..1). A minimum below 1 cm counts as 1 cm, a maximum below the
// minimum as the minimum.
float RolloffGain(AudioRolloffMode mode, float minDistance, float maxDistance, float distance);

}  // namespace engine
