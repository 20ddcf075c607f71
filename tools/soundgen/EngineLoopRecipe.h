#pragma once
// The three engine loops of a family, voiced for low, middle and high revs but all made at the
// family's base rpm (so one pitch serves them all), each a whole number of engine cycles long and
// tagged with the rpm it was made at.
#include <vector>

#include "soundgen/EngineFamily.h"
#include "soundgen/SoundClip.h"

namespace soundgen {

class EngineLoopRecipe {
 public:
  static constexpr int kRate = 22050;
  static constexpr int kFrames = 2 * kRate;  // two seconds
  static constexpr int kFade = kRate / 5;    // noise crossfade

  // engine/<family>_low, _mid, _high.
  static std::vector<SoundClip> Make(const EngineFamily& family);
  static SoundClip MakeOne(const EngineFamily& family, const char* band, float voicedRpm);
};

}  // namespace soundgen
