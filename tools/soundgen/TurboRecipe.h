#pragma once
// Turbocharger: the whistle loop (pitched by the boost pressure in game) and the blow-off valve's
// release.
#include "soundgen/SoundClip.h"

namespace soundgen {

class TurboRecipe {
 public:
  static constexpr int kRate = 22050;
  static constexpr float kWhistleHz = 2800;

  static SoundClip Whistle();  // turbo/whistle, loop
  static SoundClip BlowOff();  // turbo/blowoff
};

}  // namespace soundgen
