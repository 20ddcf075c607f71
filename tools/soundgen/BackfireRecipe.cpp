/*
 * Makes a backfire clip from one or two pops, each a filtered noise crack mixed with a low thump,
 * then fades and masters the whole.
 */
#include "soundgen/BackfireRecipe.h"

#include <string>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {

SoundClip BackfireRecipe::Make(int variant) {
  const float seconds = 0.4f;
  // Seeded by the variant, so the order of the draws below is part of the sound: adding or moving
  // one changes what follows.
  Noise noise(9800 + static_cast<uint64_t>(variant));
  std::vector<float> x(static_cast<size_t>(seconds * kRate), 0.0f);
  const int pops = variant == 2 ? 2 : 1;
  for (int p = 0; p < pops; ++p) {
    const float level = p == 0 ? 1.0f : 0.6f;
    std::vector<float> crack = Transients::Burst(kRate, 0.25f, 0.0005f, noise.Range(0.012f, 0.025f), noise);
    Biquad::LowPass(kRate, noise.Range(2000, 3200)).Run(crack);
    const std::vector<float> boom =
        Transients::Thump(kRate, 0.25f, noise.Range(90, 120), noise.Range(55, 75), 0.06f);
    std::vector<float> pop(crack.size());
    for (size_t i = 0; i < pop.size(); ++i) pop[i] = level * (2.5f * crack[i] + 0.8f * boom[i]);
    // The second pop starts 0.07 s in and lasts 0.25 s, ending at 0.32 s, within the 0.4 s buffer.
    Signal::AddAt(x, pop, static_cast<long>(p * 0.07f * kRate), false);
  }
  SoundClip clip;
  clip.name = "backfire/pop_" + std::to_string(variant + 1);
  clip.rate = kRate;
  clip.samples = std::move(x);
  Signal::FadeEdges(clip.samples, kRate, 0.0005f, 0.1f);
  Signal::Master(clip, 3.0f);
  return clip;
}

}  // namespace soundgen
