/*
 * Builds a suspension thump for a travel band by summing a falling sine, two damped spring modes
 * and two filtered noise bursts, then fading and mastering the mix. The band selects a row of
 * levels and times as well as the noise seed, so a given band repeats the same draws.
 */
#include "soundgen/SuspensionRecipe.h"

#include <string>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {
namespace {

struct Band {
  const char* name;
  float seconds, fromHz, toHz, decay;
  float spring, rattle, clunk;
};

const Band kBands[] = {
    {"low", 0.35f, 85, 60, 0.06f, 0.1f, 0.15f, 0.0f},
    {"medium", 0.45f, 75, 50, 0.09f, 0.15f, 0.25f, 0.0f},
    {"high", 0.6f, 70, 45, 0.12f, 0.2f, 0.4f, 0.5f},
};

}  // namespace

SoundClip SuspensionRecipe::Make(SuspensionBand which) {
  // The enum value is the row index, so the table must keep the order Low, Medium, High.
  const Band& b = kBands[static_cast<int>(which)];
  Noise noise(9700 + static_cast<uint64_t>(which));
  std::vector<float> x = Transients::Thump(kRate, b.seconds, b.fromHz, b.toHz, b.decay);
  const std::vector<float> spring =
      Transients::Ring(kRate, b.seconds, {{180, 0.1f, b.spring}, {470, 0.07f, 0.6f * b.spring}}, noise);
  std::vector<float> rattle = Transients::Burst(kRate, b.seconds, 0.001f, 0.015f, noise);
  Biquad::BandPass(kRate, 1200, 1.2).Run(rattle);
  std::vector<float> clunk = Transients::Burst(kRate, b.seconds, 0.001f, 0.025f, noise);
  Biquad::LowPass(kRate, 800).Run(clunk);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] += spring[i] + 2.0f * b.rattle * rattle[i] + 2.0f * b.clunk * clunk[i];

  SoundClip clip;
  clip.name = std::string("suspension/") + b.name;
  clip.rate = kRate;
  clip.samples = std::move(x);
  // Fading before mastering works because tanh keeps zero at zero and the one-shot DC window
  // vanishes at both ends.
  Signal::FadeEdges(clip.samples, kRate, 0.0005f, 0.08f);
  Signal::Master(clip, 1.5f);
  return clip;
}

}  // namespace soundgen
