/*
 * Turns white noise into two loopable scrape sounds, both rendered by one routine from a parameter
 * record. The same noise sample feeds a body band-pass and a bank of resonators in parallel; slow
 * sines modulate the mix, the tail is crossfaded into the head, and wrapped grit is added before
 * mastering. One generator serves the filters first and the grains afterwards, so changing the
 * draws in an earlier step alters what follows.
 */
#include "soundgen/ScrapeRecipe.h"

#include <cmath>
#include <string>
#include <vector>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kFrames = 2 * ScrapeRecipe::kRate;
// 22050 / 4 = 5512 extra samples are rendered past the loop end and used up by the crossfade.
constexpr int kFade = ScrapeRecipe::kRate / 4;

struct Scrape {
  const char* name;
  float bodyHz, bodyQ, body;
  std::vector<float> modesHz;  // panel resonances excited by the noise
  float modeQ, modes;
  std::vector<float> stickSlipHz;  // level wobble of stick-slip friction
  int gritPerSecond;
  float gritHz, grit;
  float drive;
  uint64_t seed;
};

SoundClip Make(const Scrape& s) {
  constexpr int rate = ScrapeRecipe::kRate;
  Noise noise(s.seed);
  Biquad body = Biquad::BandPass(rate, s.bodyHz, s.bodyQ);
  std::vector<Biquad> modes;
  for (const float hz : s.modesHz) modes.push_back(Biquad::BandPass(rate, hz, s.modeQ));
  // Lets the filters settle on about 0.19 s of discarded noise, so their start-up stays out of the
  // loop.
  for (int i = 0; i < 4096; ++i) {
    const float w = noise.White();
    body.Process(w);
    for (Biquad& m : modes) m.Process(w);
  }
  std::vector<double> wobble;
  // Whole cycles bring the wobble back to its starting phase at the join: 7 Hz makes 14 cycles in
  // two seconds and stays 7 Hz.
  for (const float hz : s.stickSlipHz) wobble.push_back(Signal::SnapToLoop(hz, kFrames, rate));
  std::vector<float> x(static_cast<size_t>(kFrames + kFade));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double level = 1.0;
    for (size_t k = 0; k < wobble.size(); ++k)
      level += 0.2 * std::sin(kTwoPi * wobble[k] * t + 1.7 * static_cast<double>(k));
    const float w = noise.White();
    float ringing = 0;
    for (Biquad& m : modes) ringing += m.Process(w);
    x[i] = static_cast<float>(level * (s.body * body.Process(w) + s.modes * ringing));
  }
  x = Signal::CrossfadeLoop(x, kFrames);
  std::vector<float> grit(static_cast<size_t>(kFrames), 0.0f);
  Transients::Scatter(grit, s.gritPerSecond * kFrames / rate, 0.0015f, rate, true, noise);
  Biquad::BandPass(rate, s.gritHz, 1.0).RunPeriodic(grit);
  for (size_t i = 0; i < x.size(); ++i) x[i] += s.grit * grit[i];

  SoundClip clip;
  clip.name = std::string("scrape/") + s.name;
  clip.rate = rate;
  clip.loop = true;
  clip.samples = std::move(x);
  Signal::Master(clip, s.drive);
  return clip;
}

}  // namespace

SoundClip ScrapeRecipe::Light() {
  return Make(
      {"light", 2500, 0.8f, 0.4f, {1800, 3100, 4600}, 6.0f, 0.8f, {7, 13, 29}, 300, 4000, 1.2f, 1.3f, 9501});
}

SoundClip ScrapeRecipe::Heavy() {
  return Make(
      {"heavy", 400, 1.0f, 1.2f, {700, 1250, 2100}, 4.0f, 0.6f, {9, 17}, 150, 1800, 1.5f, 2.0f, 9502});
}

}  // namespace soundgen
