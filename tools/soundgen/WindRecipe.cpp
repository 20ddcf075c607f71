/*
 * Builds a wind loop from seeded white noise sent through three filter paths: two low-pass stages
 * in series, a band-pass and a high-pass. Slow sines vary the levels, then the buffer is
 * crossfaded into a loop and mastered.
 */
#include "soundgen/WindRecipe.h"

#include <cmath>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

SoundClip WindRecipe::Loop() {
  const int frames = 4 * kRate, fade = kRate * 2 / 5;
  // The requested 0.25, 0.75 and 1.5 Hz make 1, 3 and 6 whole cycles in four seconds, so the
  // swells meet at the seam.
  const double g1 = Signal::SnapToLoop(0.25, frames, kRate), g2 = Signal::SnapToLoop(0.75, frames, kRate);
  const double g3 = Signal::SnapToLoop(1.5, frames, kRate);
  Noise noise(9201);
  Biquad body = Biquad::LowPass(kRate, 500);
  Biquad body2 = Biquad::LowPass(kRate, 500);
  Biquad whistle = Biquad::BandPass(kRate, 1400, 1.5);
  Biquad air = Biquad::HighPass(kRate, 3000);
  // Settle the filters first, so their start-up transient stays out of the recorded samples.
  for (int i = 0; i < 4096; ++i) {
    const float w = noise.White();
    body2.Process(body.Process(w));
    whistle.Process(noise.White());
    air.Process(noise.White());
  }
  // The extra 8820 samples (0.4 s) run on past the loop's end for the crossfade.
  std::vector<float> x(static_cast<size_t>(frames + fade));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double gust = 1.0 + 0.3 * std::sin(kTwoPi * g1 * t) + 0.15 * std::sin(kTwoPi * g2 * t + 1.1);
    const double whistleLevel = 0.5 + 0.5 * std::sin(kTwoPi * g2 * t + 0.3) * std::sin(kTwoPi * g3 * t);
    x[i] = static_cast<float>(gust * (2.0 * body2.Process(body.Process(noise.White())) +
                                      0.25 * whistleLevel * whistle.Process(noise.White()) +
                                      0.06 * air.Process(noise.White())));
  }
  SoundClip clip;
  clip.name = "wind/loop";
  clip.rate = kRate;
  clip.loop = true;
  clip.samples = Signal::CrossfadeLoop(x, frames);
  Signal::Master(clip, 1.0f);
  return clip;
}

}  // namespace soundgen
