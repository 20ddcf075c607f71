#pragma once
// Scrape loops while the body grinds along something: a light metallic one and a heavy grinding one.
#include "soundgen/SoundClip.h"

namespace soundgen {

class ScrapeRecipe {
 public:
  static constexpr int kRate = 22050;
  static SoundClip Light();  // scrape/light
  static SoundClip Heavy();  // scrape/heavy
};

}  // namespace soundgen
