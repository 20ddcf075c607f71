#pragma once
// Renders an engine of one family: a smooth harmonic body on the firing frequency, one exhaust pulse per
// firing with each cylinder's own level, timing and pipe ring, diesel knock, and exhaust/intake noise
// that pulses with the firing.
#include <cstdint>
#include <vector>

#include "soundgen/EngineFamily.h"

namespace soundgen {

class EngineVoice {
 public:
  EngineVoice(const EngineFamily& family, int rate);

  // A loop of `frames` samples at steady `rpm`. The firing count is rounded to whole engine cycles so
  // every tonal part repeats exactly; `playedRpm` receives the rpm that rounding gives. Pulses wrap
  // around the end; the noise is rendered `fadeFrames` longer and crossfaded. The loop is voiced for
  // `voicedRpm`: played at pitch voicedRpm / playedRpm, its exhaust ring, knock and noise bands
  // sound where the family puts them.
  std::vector<float> Loop(float rpm, float voicedRpm, int frames, int fadeFrames, float& playedRpm) const;

  // A one-shot with the rpm and the combustion strength (0 = only compression, 1 = firing) given per
  // sample.
  std::vector<float> Render(const std::vector<float>& rpm, const std::vector<float>& combustion,
                            uint64_t seed) const;

  // Firings per second at `rpm`.
  double FiringHz(double rpm) const { return rpm / 60.0 * family_.cylinders / 2.0; }

 private:
  // `phase` counts firings at each sample; `loopFrames` > 0 makes the body and pulses circular over
  // that many samples. `tone` scales the resonances' frequencies (and their decay the other way).
  std::vector<float> Run(const std::vector<double>& phase, const std::vector<float>& firingHz,
                         const std::vector<float>& combustion, int loopFrames, long loopFirings,
                         uint64_t seed, double tone) const;

  EngineFamily family_;
  int rate_;
  std::vector<float> cylinderLevel_, cylinderTiming_, cylinderRing_;
  std::vector<double> harmonicPhase_, detunePhase_;
};

}  // namespace soundgen
