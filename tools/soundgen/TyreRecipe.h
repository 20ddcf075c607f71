#pragma once
// Tyre loops: rolling on each surface, sliding on loose surfaces, and the squeal on tarmac.
#include <string>
#include <vector>

#include "soundgen/SoundClip.h"

namespace soundgen {

struct TyreSurface {
  std::string name;           // asphalt, gravel, sand, dirt
  float rumble, rumbleHz;     // low road roar (low-pass noise)
  float hiss, hissHz, hissQ;  // tread hiss (band-pass noise)
  float swish;                // slow level swing of the hiss (sand)
  int grainsPerSecond;        // stones and clods hitting the tyre and arches
  float grains, grainHz, grainDecay;
  float tread, treadHz;  // the tread pattern's hum (tarmac)
  uint64_t seed;
};

class TyreRecipe {
 public:
  static constexpr int kRate = 22050;

  static const std::vector<TyreSurface>& Surfaces();
  // tyres/roll_<surface>; with `slide` tyres/slide_<surface>: more grains, brighter, louder hiss.
  static SoundClip Rolling(const TyreSurface& surface, bool slide);
  static SoundClip Squeal();  // tyres/squeal
};

}  // namespace soundgen
