#pragma once
// Exhaust backfire pops: a sharp crack over a short boom; the last variant pops twice.
#include "soundgen/SoundClip.h"

namespace soundgen {

class BackfireRecipe {
 public:
  static constexpr int kRate = 22050;
  static constexpr int kVariants = 3;
  static SoundClip Make(int variant);  // backfire/pop_<variant + 1>
};

}  // namespace soundgen
