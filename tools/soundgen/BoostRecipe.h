#pragma once
// Boost (nitrous): a hiss over a flickering flame roar, as a loop.
#include "soundgen/SoundClip.h"

namespace soundgen {

class BoostRecipe {
 public:
  static constexpr int kRate = 22050;
  static SoundClip Loop();  // boost/loop
};

}  // namespace soundgen
