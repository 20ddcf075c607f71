#pragma once
// Wind rush heard in the player's car at speed: low roar, a whistling band and slow gusts, as a loop.
#include "soundgen/SoundClip.h"

namespace soundgen {

class WindRecipe {
 public:
  static constexpr int kRate = 22050;
  static SoundClip Loop();  // wind/loop, four seconds
};

}  // namespace soundgen
