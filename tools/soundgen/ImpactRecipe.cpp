#include "soundgen/ImpactRecipe.h"

#include <cmath>
#include <string>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {
namespace {

struct Strength {
  const char* name;
  float seconds;
  float thump, thumpFrom, thumpTo, thumpDecay;
  int modes;
  float modeLow, modeHigh, decayLow, decayHigh, modeLevel;
  float crunch, crunchHz, crunchDecay;
  int debris;  // small bits rattling after the hit
  float drive;
};

const Strength kStrengths[] = {
    // name     s     thump  from  to   decay  modes  low   high  dLow   dHigh  lvl   crunch Hz     dec    deb
    // drive
    {"soft", 0.4f, 0.8f, 90, 55, 0.06f, 4, 200, 900, 0.04f, 0.09f, 0.35f, 0.3f, 1500, 0.015f, 0, 1.2f},
    {"medium", 0.7f, 0.9f, 110, 50, 0.09f, 7, 250, 2500, 0.06f, 0.2f, 0.5f, 0.6f, 1800, 0.04f, 3, 1.8f},
    {"hard", 1.1f, 0.8f, 120, 40, 0.13f, 10, 180, 3500, 0.08f, 0.35f, 0.6f, 1.2f, 2500, 0.08f, 9, 2.5f},
};

}  // namespace

SoundClip ImpactRecipe::Make(ImpactStrength strength, int variant) {
  const Strength& s = kStrengths[static_cast<int>(strength)];
  Noise noise(9400 + static_cast<uint64_t>(strength) * 10 + static_cast<uint64_t>(variant));
  std::vector<float> x =
      Transients::Thump(kRate, s.seconds, s.thumpFrom * noise.Range(0.85f, 1.15f), s.thumpTo, s.thumpDecay);
  for (float& v : x) v *= s.thump;

  std::vector<Mode> modes;
  for (int m = 0; m < s.modes; ++m) {
    // Spread the modes evenly on a log scale and jitter them: panels have no harmonic series.
    const float u = (m + noise.Range(0.1f, 0.9f)) / s.modes;
    modes.push_back({s.modeLow * std::pow(s.modeHigh / s.modeLow, u), noise.Range(s.decayLow, s.decayHigh),
                     s.modeLevel * noise.Range(0.4f, 1.0f) / std::sqrt(static_cast<float>(s.modes))});
  }
  const std::vector<float> ring = Transients::Ring(kRate, s.seconds, modes, noise);
  for (size_t i = 0; i < x.size(); ++i) x[i] += ring[i];

  std::vector<float> crunch = Transients::Burst(kRate, s.seconds, 0.001f, s.crunchDecay, noise);
  Biquad::BandPass(kRate, s.crunchHz * noise.Range(0.8f, 1.25f), 0.9).Run(crunch);
  for (size_t i = 0; i < x.size(); ++i) x[i] += 1.5f * s.crunch * crunch[i];

  if (s.debris > 0) {
    std::vector<float> bits(x.size(), 0.0f);
    // Debris lands a little after the hit, never at the very end.
    std::vector<float> window(static_cast<size_t>(0.55f * s.seconds * kRate), 0.0f);
    Transients::Scatter(window, s.debris, 0.004f, kRate, false, noise);
    Signal::AddAt(bits, window, static_cast<long>(0.06f * kRate), false);
    Biquad::BandPass(kRate, 3200, 1.5).Run(bits);
    for (size_t i = 0; i < x.size(); ++i) x[i] += 0.8f * bits[i];
  }

  SoundClip clip;
  clip.name = std::string("collision/") + s.name + "_" + std::to_string(variant + 1);
  clip.rate = kRate;
  clip.samples = std::move(x);
  Signal::FadeEdges(clip.samples, kRate, 0.0005f, 0.08f);
  Signal::Master(clip, s.drive);
  return clip;
}

}  // namespace soundgen
