/*
 * Makes a 50 ms click from three quickly damped sines and a high-passed noise tick, then fades and
 * masters it.
 */
#include "soundgen/UiRecipe.h"

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {

SoundClip UiRecipe::Click() {
  const float seconds = 0.05f;
  Noise noise(9900);
  std::vector<float> x = Transients::Ring(
      kRate, seconds, {{2200, 0.004f, 1.0f}, {3700, 0.003f, 0.5f}, {600, 0.008f, 0.4f}}, noise);
  std::vector<float> tick = Transients::Burst(kRate, seconds, 0.0003f, 0.001f, noise);
  Biquad::HighPass(kRate, 4000).Run(tick);
  for (size_t i = 0; i < x.size(); ++i) x[i] += 0.6f * tick[i];
  SoundClip clip;
  clip.name = "ui/click";
  clip.rate = kRate;
  clip.samples = std::move(x);
  // The fade-out covers the last 20 ms, by which time even the slowest mode, with its 8 ms decay,
  // is well down.
  Signal::FadeEdges(clip.samples, kRate, 0.0003f, 0.02f);
  Signal::Master(clip, 1.0f);
  return clip;
}

}  // namespace soundgen
