#pragma once
// Breaking glass: a crack, then shards tinkling down, thinning out over time. Easy, medium and hard
// breaks differ in crash weight, shard count and length.
#include "soundgen/SoundClip.h"

namespace soundgen {

enum class GlassBreak { Easy, Medium, Hard };

class GlassRecipe {
 public:
  static constexpr int kRate = 44100;      // shards need the top octave
  static SoundClip Make(GlassBreak kind);  // glass/<easy|medium|hard>
};

}  // namespace soundgen
