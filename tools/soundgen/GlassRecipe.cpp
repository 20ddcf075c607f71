/*
 * Builds a breaking-glass clip from a table row: a high-passed noise burst for the crack, then
 * randomly pitched rings scattered after it. One noise generator seeded by the kind drives both,
 * so each kind has its own repeatable pattern.
 */
#include "soundgen/GlassRecipe.h"

#include <cmath>
#include <string>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {
namespace {

struct Break {
  const char* name;
  float seconds;
  float crash, crashDecay;
  int shards;
  float spread;  // mean delay of a shard after the crack, seconds
};

// Rows must stay in the order of GlassBreak, because Make uses the enum value as index.
const Break kBreaks[] = {
    {"easy", 0.7f, 0.5f, 0.012f, 8, 0.12f},
    {"medium", 1.0f, 0.8f, 0.03f, 16, 0.2f},
    {"hard", 1.5f, 1.0f, 0.06f, 30, 0.3f},
};

}  // namespace

SoundClip GlassRecipe::Make(GlassBreak kind) {
  const Break& b = kBreaks[static_cast<int>(kind)];
  Noise noise(9600 + static_cast<uint64_t>(kind));
  std::vector<float> crash = Transients::Burst(kRate, b.seconds, 0.0005f, b.crashDecay, noise);
  Biquad::HighPass(kRate, 2500).Run(crash);
  std::vector<float> x(crash.size(), 0.0f);
  for (size_t i = 0; i < x.size(); ++i) x[i] = b.crash * crash[i];

  // The factor 0.95 keeps the logarithm away from zero: for draws up to 1 the delay is at most
  // about 3 times spread, or 0.9 seconds for the hard break.
  for (int s = 0; s < b.shards; ++s) {
    // Delays fall off exponentially: most shards land right after the crack.
    const float delay =
        std::min(-b.spread * static_cast<float>(std::log(1.0 - noise.Unit() * 0.95)), b.seconds * 0.7f);
    const float f = noise.Range(2500, 9000);
    // Braced lists are evaluated left to right, so these draws keep a fixed order. The upper modes
    // sit at random, mostly fractional multiples of f, so they do not blend into one musical tone.
    const std::vector<Mode> modes = {{f, noise.Range(0.02f, 0.12f), 1.0f},
                                     {f * noise.Range(1.47f, 2.3f), noise.Range(0.015f, 0.08f), 0.6f},
                                     {f * noise.Range(2.9f, 3.8f), noise.Range(0.01f, 0.05f), 0.35f}};
    // Later shards are quieter: one delayed by twice the spread keeps about 37 percent of its
    // level.
    const float level = noise.Range(0.15f, 0.6f) * std::exp(-delay / (2.0f * b.spread));
    std::vector<float> tinkle = Transients::Ring(kRate, 0.4f, modes, noise);
    for (float& v : tinkle) v *= level;
    Signal::AddAt(x, tinkle, static_cast<long>(delay * kRate), false);
  }

  SoundClip clip;
  clip.name = std::string("glass/") + b.name;
  clip.rate = kRate;
  clip.samples = std::move(x);
  Signal::FadeEdges(clip.samples, kRate, 0.0005f, 0.1f);
  Signal::Master(clip, 1.2f);
  return clip;
}

}  // namespace soundgen
