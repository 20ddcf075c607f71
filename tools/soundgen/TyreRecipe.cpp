/*
 * Renders two-second tyre loops in which the end has to meet the start. Filtered noise is made a
 * quarter second too long and crossfaded, grains wrap around the end, and tones and level swings
 * run at frequencies that complete whole cycles. Rolling and sliding share one routine driven by a
 * surface record, while the squeal builds its tones from phase-modulated partials. Both paths
 * finish with the same mastering step, which sets the final peak, so the layer levels matter
 * relative to each other.
 */
#include "soundgen/TyreRecipe.h"

#include <cmath>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"
#include "soundgen/Transients.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kFrames = 2 * TyreRecipe::kRate;
constexpr int kFade = TyreRecipe::kRate / 4;

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid.
const std::vector<TyreSurface>& TyreRecipe::Surfaces() {
  static const std::vector<TyreSurface> surfaces = {
      // name      rumble      hiss              swish grains/s grains  Hz     decay   tread     seed
      {"asphalt", 0.8f, 120, 0.35f, 1000, 0.7f, 0.0f, 0, 0.0f, 2500, 0.002f, 0.12f, 95, 9301},
      {"gravel", 0.5f, 150, 0.2f, 2000, 0.7f, 0.0f, 260, 0.8f, 2500, 0.002f, 0.0f, 0, 9302},
      {"sand", 0.4f, 90, 0.7f, 1600, 0.5f, 0.35f, 120, 0.15f, 3000, 0.001f, 0.0f, 0, 9303},
      {"dirt", 0.9f, 100, 0.25f, 800, 0.7f, 0.1f, 60, 0.5f, 900, 0.005f, 0.0f, 0, 9304},
  };
  return surfaces;
}

SoundClip TyreRecipe::Rolling(const TyreSurface& s, bool slide) {
  // Sliding changes the grain count, hiss level and the hiss and grain bands; rumble and tread hum
  // keep their rolling values.
  const float grainScale = slide ? 3.0f : 1.0f;
  const float hissScale = slide ? 1.6f : 1.0f;
  const double brighten = slide ? 1.4 : 1.0;
  // The offset gives a slide its own noise: asphalt rolls on seed 9301 and slides on 9351.
  Noise noise(s.seed + (slide ? 50 : 0));

  // Noise layers: rendered past the end and crossfaded.
  Biquad rumble = Biquad::LowPass(kRate, s.rumbleHz);
  // A second low-pass in series with the first doubles the slope, so less of the noise above the
  // rumble frequency gets through.
  Biquad rumble2 = Biquad::LowPass(kRate, s.rumbleHz);
  Biquad hiss = Biquad::BandPass(kRate, s.hissHz * brighten, s.hissQ);
  // Discarded warm-up: about 0.19 s of noise settles all three filters before the first kept
  // sample.
  for (int i = 0; i < 4096; ++i) rumble2.Process(rumble.Process(noise.White())), hiss.Process(noise.White());
  const double swish = Signal::SnapToLoop(1.5, kFrames, kRate),
               swish2 = Signal::SnapToLoop(2.5, kFrames, kRate);
  std::vector<float> bed(static_cast<size_t>(kFrames + kFade));
  for (size_t i = 0; i < bed.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The product of the sines stays within -1..1, so sand with swish 0.35 swings between 0.65 and
    // 1.35 at most. The two rates make 3 and 5 cycles per loop, so the swing repeats at the join.
    const double swing = 1.0 + s.swish * std::sin(kTwoPi * swish * t) * std::sin(kTwoPi * swish2 * t + 0.7);
    bed[i] = static_cast<float>(3.0 * s.rumble * rumble2.Process(rumble.Process(noise.White())) +
                                hissScale * s.hiss * swing * hiss.Process(noise.White()));
  }
  std::vector<float> x = Signal::CrossfadeLoop(bed, kFrames);

  // Grains wrap around the end, so they need no crossfade.
  if (s.grainsPerSecond > 0) {
    std::vector<float> grit(static_cast<size_t>(kFrames), 0.0f);
    // Grains for the whole loop, not per second: sliding gravel gets 260 * 3 * 2 = 1560.
    const int count = static_cast<int>(s.grainsPerSecond * grainScale * kFrames / kRate);
    Transients::Scatter(grit, count, s.grainDecay, kRate, true, noise);
    Biquad band = Biquad::BandPass(kRate, s.grainHz * brighten, 1.2);
    band.RunPeriodic(grit);
    for (size_t i = 0; i < x.size(); ++i) x[i] += 2.0f * s.grains * grit[i];
  }
  // Tread hum: harmonics of a loop-length frequency.
  if (s.tread > 0) {
    // Snapping the fundamental is enough, since its second and third harmonics then complete whole
    // cycles as well; 95 Hz makes 190.
    const double hz = Signal::SnapToLoop(s.treadHz, kFrames, kRate);
    for (size_t i = 0; i < x.size(); ++i) {
      const double a = kTwoPi * hz * static_cast<double>(i) / kRate;
      x[i] += static_cast<float>(s.tread *
                                 (std::sin(a) + 0.4 * std::sin(2 * a + 0.9) + 0.2 * std::sin(3 * a + 2.1)));
    }
  }

  SoundClip clip;
  clip.name = std::string("tyres/") + (slide ? "slide_" : "roll_") + s.name;
  clip.rate = kRate;
  clip.loop = true;
  clip.samples = std::move(x);
  Signal::Master(clip, 1.3f);
  return clip;
}

SoundClip TyreRecipe::Squeal() {
  // A few partials near 900 Hz that wander in pitch (rubber stick-slip) and chatter in level.
  struct Partial {
    double hz, level, wanderHz, wanderDepth;
  };
  // The partials at 880 and 905 Hz lie close enough to beat against each other about 25 times a
  // second.
  const std::vector<Partial> partials = {
      {880, 1.0, 5.0, 18}, {1790, 0.45, 7.0, 30}, {2610, 0.25, 13.0, 40}, {905, 0.5, 4.0, 14}};
  const double chatter = Signal::SnapToLoop(23.0, kFrames, kRate);
  const double swell = Signal::SnapToLoop(1.0, kFrames, kRate);
  std::vector<float> x(static_cast<size_t>(kFrames), 0.0f);
  for (const Partial& p : partials) {
    const double hz = Signal::SnapToLoop(p.hz, kFrames, kRate);
    const double wander = Signal::SnapToLoop(p.wanderHz, kFrames, kRate);
    // The derivative of the phase term peaks at index * wander, which is the depth in Hz: 18 / 5 =
    // 3.6 radians swings the first partial between 862 and 898 Hz.
    const double index = p.wanderDepth / wander;  // frequency swing in Hz through phase modulation
    for (size_t i = 0; i < x.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      x[i] += static_cast<float>(p.level * std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * wander * t)));
    }
  }
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Chatter moves the level between 0.75 and 1, and the slower swell between 0.85 and 1.15.
    x[i] *= static_cast<float>((1.0 - 0.25 * (0.5 + 0.5 * std::sin(kTwoPi * chatter * t))) *
                               (1.0 + 0.15 * std::sin(kTwoPi * swell * t)));
  }
  // The hiss is mixed in after the level modulation, so it stays steady under the chattering
  // tones.
  Noise noise(9310);
  Biquad band = Biquad::BandPass(kRate, 1200, 2.0);
  for (int i = 0; i < 4096; ++i) band.Process(noise.White());
  std::vector<float> hiss(static_cast<size_t>(kFrames + kFade));
  for (float& v : hiss) v = 1.2f * band.Process(noise.White());
  hiss = Signal::CrossfadeLoop(hiss, kFrames);
  for (size_t i = 0; i < x.size(); ++i) x[i] += hiss[i];

  SoundClip clip;
  clip.name = "tyres/squeal";
  clip.rate = kRate;
  clip.loop = true;
  clip.samples = std::move(x);
  Signal::Master(clip, 1.4f);
  return clip;
}

}  // namespace soundgen
