#pragma once
// Building blocks of one-shot sounds: ringing modes, noise bursts, pitch-falling thumps and scattered
// grains. Each returns a fresh buffer that the recipe mixes at a time of its choice.
#include <vector>

#include "soundgen/Noise.h"

namespace soundgen {

struct Mode {
  float hz;
  float decay;  // seconds
  float level;
};

class Transients {
 public:
  // Damped sines, each with a 1 ms attack so the hit does not start on a step.
  static std::vector<float> Ring(int rate, float seconds, const std::vector<Mode>& modes, Noise& noise);
  // White noise shaped by an attack/decay envelope.
  static std::vector<float> Burst(int rate, float seconds, float attack, float decay, Noise& noise);
  // A sine gliding from `startHz` to `endHz` while it dies away: the body of a thud.
  static std::vector<float> Thump(int rate, float seconds, float startHz, float endHz, float decay);
  // Adds `count` noise grains (decaying with `grainDecay` seconds) at random places in `into`; with
  // `wrap` a grain near the end continues at the start (loops). Levels vary between 0.2 and 1.
  static void Scatter(std::vector<float>& into, int count, float grainDecay, int rate, bool wrap,
                      Noise& noise);
};

}  // namespace soundgen
