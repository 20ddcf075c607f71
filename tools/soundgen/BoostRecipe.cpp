/*
 * Filters one seeded noise stream into a steady hiss and two flickering band-pass layers, then
 * folds the surplus tail into a two-second loop and masters it.
 */
#include "soundgen/BoostRecipe.h"

#include <cmath>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

SoundClip BoostRecipe::Loop() {
  const int frames = 2 * kRate, fade = kRate / 4;
  // Two seconds hold 12 whole cycles of 6 Hz and 22 of 11 Hz; another loop length may need the
  // snapping.
  const double f1 = Signal::SnapToLoop(6.0, frames, kRate), f2 = Signal::SnapToLoop(11.0, frames, kRate);
  Noise noise(9101);
  Biquad hiss = Biquad::HighPass(kRate, 2000);
  Biquad roar = Biquad::BandPass(kRate, 180, 0.7);
  Biquad rasp = Biquad::BandPass(kRate, 700, 1.0);
  // About 0.19 seconds of discarded noise, so the filters' start-up from zero state is not heard
  // in the loop.
  for (int i = 0; i < 4096; ++i)
    hiss.Process(noise.White()), roar.Process(noise.White()), rasp.Process(noise.White());
  // The extra quarter second is the material for the crossfade at the seam.
  std::vector<float> x(static_cast<size_t>(frames + fade));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Flicker on loop-length frequencies, so the modulation is the same on both sides of the fade.
    const double flicker = 1.0 + 0.25 * std::sin(kTwoPi * f1 * t) + 0.15 * std::sin(kTwoPi * f2 * t + 2.0);
    x[i] =
        static_cast<float>(0.35 * hiss.Process(noise.White()) +
                           flicker * (1.6 * roar.Process(noise.White()) + 0.5 * rasp.Process(noise.White())));
  }
  SoundClip clip;
  clip.name = "boost/loop";
  clip.rate = kRate;
  clip.loop = true;
  clip.samples = Signal::CrossfadeLoop(x, frames);
  Signal::Master(clip, 1.5f);
  return clip;
}

}  // namespace soundgen
