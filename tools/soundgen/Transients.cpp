/*
 * Synthesises the raw material of hits: damped sine modes, enveloped noise, gliding thumps and
 * scattered grains. The first three allocate a buffer of seconds * rate samples, while scattering
 * mixes into the caller's buffer. Random values come from the caller's generator, so the order of
 * calls is part of the resulting sound.
 */
#include "soundgen/Transients.h"

#include <cmath>

#include "soundgen/Envelope.h"
#include "soundgen/Signal.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

std::vector<float> Transients::Ring(int rate, float seconds, const std::vector<Mode>& modes, Noise& noise) {
  std::vector<float> out(static_cast<size_t>(seconds * rate), 0.0f);
  for (const Mode& m : modes) {
    // Modes close to or above half the sample rate would alias; at 22050 Hz the limit is 9922.5
    // Hz. A skipped mode draws no phase, so later draws shift.
    if (m.hz >= 0.45f * rate) continue;
    const double phase = noise.Unit();
    for (size_t i = 0; i < out.size(); ++i) {
      const float t = static_cast<float>(i) / rate;
      out[i] += m.level * Envelope::AttackDecay(t, 0.001f, m.decay) *
                static_cast<float>(std::sin(kTwoPi * (m.hz * t + phase)));
    }
  }
  return out;
}

std::vector<float> Transients::Burst(int rate, float seconds, float attack, float decay, Noise& noise) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = noise.White() * Envelope::AttackDecay(static_cast<float>(i) / rate, attack, decay);
  return out;
}

std::vector<float> Transients::Thump(int rate, float seconds, float startHz, float endHz, float decay) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  // Phase is summed step by step because the pitch changes; multiplying the current pitch by t
  // would bend the glide.
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    // The pitch falls with half the level's time constant: 85 to 60 Hz with decay 0.06 has reached
    // about 69 Hz after 0.03 s.
    const double hz = endHz + (startHz - endHz) * std::exp(-t / (0.5 * decay));
    out[i] = Envelope::AttackDecay(t, 0.002f, decay) * static_cast<float>(std::sin(kTwoPi * phase));
    phase += hz / rate;
  }
  return out;
}

void Transients::Scatter(std::vector<float>& into, int count, float grainDecay, int rate, bool wrap,
                         Noise& noise) {
  // Six time constants take a grain down to about 0.25 % of its start before it is cut; 0.0015 s
  // at 22050 Hz gives 199 samples.
  const size_t grainLength = static_cast<size_t>(grainDecay * 6.0f * rate) + 1;
  std::vector<float> grain(grainLength);
  for (int g = 0; g < count; ++g) {
    const long at = static_cast<long>(noise.Unit() * static_cast<double>(into.size()));
    // The product of two uniform draws averages 0.25, so quiet grains prevail and the mean level
    // is 0.4.
    const float level = 0.2f + 0.8f * static_cast<float>(noise.Unit() * noise.Unit());
    for (size_t k = 0; k < grainLength; ++k)
      grain[k] = level * noise.White() * std::exp(-static_cast<float>(k) / (grainDecay * rate));
    Signal::AddAt(into, grain, at, wrap);
  }
}

}  // namespace soundgen
