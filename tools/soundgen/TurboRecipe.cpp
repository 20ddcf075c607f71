#include "soundgen/TurboRecipe.h"

#include <cmath>

#include "soundgen/Biquad.h"
#include "soundgen/Envelope.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

SoundClip TurboRecipe::Whistle() {
  const int frames = 2 * kRate, fade = kRate / 5;
  const double tone = Signal::SnapToLoop(kWhistleHz, frames, kRate);
  const double wobble = Signal::SnapToLoop(3.0, frames, kRate);
  const double flutter = Signal::SnapToLoop(7.5, frames, kRate);
  std::vector<float> x(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A little vibrato (phase modulation on whole-loop frequencies keeps the loop exact).
    const double pm = 1.2 * std::sin(kTwoPi * wobble * t) + 0.4 * std::sin(kTwoPi * flutter * t + 1.0);
    const double a = kTwoPi * tone * t + pm;
    x[static_cast<size_t>(i)] =
        static_cast<float>(0.6 * std::sin(a) + 0.12 * std::sin(2 * a + 0.5) + 0.05 * std::sin(3 * a + 1.3));
  }
  // Air rushing through the compressor: a narrow band around the tone and a wide one below it.
  Noise noise(9001);
  Biquad narrow = Biquad::BandPass(kRate, kWhistleHz, 6.0);
  Biquad wide = Biquad::BandPass(kRate, 1200, 0.7);
  for (int i = 0; i < 2048; ++i) narrow.Process(noise.White()), wide.Process(noise.White());
  std::vector<float> air(static_cast<size_t>(frames + fade));
  for (float& v : air) v = 0.9f * narrow.Process(noise.White()) + 0.25f * wide.Process(noise.White());
  air = Signal::CrossfadeLoop(air, frames);
  for (size_t i = 0; i < x.size(); ++i) x[i] += air[i];

  SoundClip clip;
  clip.name = "turbo/whistle";
  clip.rate = kRate;
  clip.loop = true;
  clip.samples = std::move(x);
  Signal::Master(clip, 1.2f);
  return clip;
}

SoundClip TurboRecipe::BlowOff() {
  const float seconds = 0.9f;
  const size_t n = static_cast<size_t>(seconds * kRate);
  Noise noise(9002);
  Biquad band = Biquad::BandPass(kRate, 4000, 1.2);
  Biquad hiss = Biquad::HighPass(kRate, 5000);
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The valve opens on a bright burst that darkens as the pressure falls.
    if (i % 32 == 0) band.SetBandPass(kRate, 1200 + 2800 * std::exp(-t / 0.18f), 1.2);
    const float env = Envelope::AttackDecay(t, 0.008f, 0.16f);
    // Compressor surge flutter in the first moments.
    const float chatter =
        1.0f - 0.3f * std::exp(-t / 0.12f) * (0.5f + 0.5f * static_cast<float>(std::sin(kTwoPi * 18.0 * t)));
    x[i] = env * chatter * (band.Process(noise.White()) + 0.25f * hiss.Process(noise.White()));
  }
  SoundClip clip;
  clip.name = "turbo/blowoff";
  clip.rate = kRate;
  clip.samples = std::move(x);
  Signal::FadeEdges(clip.samples, kRate, 0.002f, 0.1f);
  Signal::Master(clip, 1.0f);
  return clip;
}

}  // namespace soundgen
