#pragma once
// Suspension thumps for the low, medium and high travel bands: a damped thud, a faint spring ring and
// a rattle; the high band adds the bump-stop clunk.
#include "soundgen/SoundClip.h"

namespace soundgen {

enum class SuspensionBand { Low, Medium, High };

class SuspensionRecipe {
 public:
  static constexpr int kRate = 22050;
  static SoundClip Make(SuspensionBand band);  // suspension/<low|medium|high>
};

}  // namespace soundgen
