#pragma once
// Collision hits: a thud, the panel's ringing modes and a crunch, growing in length and roughness from
// soft to hard; each strength comes in a few variants.
#include "soundgen/SoundClip.h"

namespace soundgen {

enum class ImpactStrength { Soft, Medium, Hard };

class ImpactRecipe {
 public:
  static constexpr int kRate = 22050;
  static constexpr int kVariants = 3;

  // collision/<soft|medium|hard>_<variant + 1>.
  static SoundClip Make(ImpactStrength strength, int variant);
};

}  // namespace soundgen
