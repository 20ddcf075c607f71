#pragma once
// Interface sounds: the short click of buttons and menus.
#include "soundgen/SoundClip.h"

namespace soundgen {

class UiRecipe {
 public:
  static constexpr int kRate = 44100;
  static SoundClip Click();  // ui/click
};

}  // namespace soundgen
