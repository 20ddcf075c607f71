#pragma once
// Engine start (starter cranking, the catch, a rev flare settling to idle) and stop (key off, the
// run-down with its last compression strokes, the body rocking back) for a family.
#include "soundgen/EngineFamily.h"
#include "soundgen/SoundClip.h"

namespace soundgen {

class EngineStartStopRecipe {
 public:
  static constexpr int kRate = 22050;

  static SoundClip Start(const EngineFamily& family);  // engine/<family>_start
  static SoundClip Stop(const EngineFamily& family);   // engine/<family>_stop
};

}  // namespace soundgen
