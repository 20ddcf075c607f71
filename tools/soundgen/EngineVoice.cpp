/*
 * Synthesises engine sound by adding layers over one shared clock, the firing phase, which grows
 * by one per firing interval. The constructor fixes the cylinders' quirks and the starting phases
 * from the family seed. Loop and Render then only prepare phase, firing frequency and combustion
 * per sample and hand them to Run, which lays down the harmonic body, the pulses, the filtered
 * knock and the noise in that order. Run draws from its own seeded Noise and changes no member, so
 * equal arguments give equal samples.
 */
#include "soundgen/EngineVoice.h"

#include <algorithm>
#include <cmath>

#include "soundgen/Biquad.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"

namespace soundgen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

}  // namespace

// The order of draws matters: one more or one fewer shifts the values after it and so changes the
// engine's character. A fixed timing pattern counts only when it has exactly one entry per
// cylinder; with another size the random spread is used.
EngineVoice::EngineVoice(const EngineFamily& family, int rate) : family_(family), rate_(rate) {
  Noise n(family.seed);
  for (int c = 0; c < family.cylinders; ++c) {
    cylinderLevel_.push_back(1.0f + family.cylinderSpread * n.White());
    cylinderTiming_.push_back(family.timing.size() == static_cast<size_t>(family.cylinders)
                                  ? family.timing[static_cast<size_t>(c)]
                                  : family.timingSpread * n.White());
    cylinderRing_.push_back(family.resonanceHz * (1.0f + family.resonanceSpread * n.White()));
  }
  for (size_t h = 0; h < family.harmonics.size(); ++h) {
    harmonicPhase_.push_back(n.Unit());
    detunePhase_.push_back(n.Unit());
  }
}

std::vector<float> EngineVoice::Loop(float rpm, float voicedRpm, int frames, int fadeFrames,
                                     float& playedRpm) const {
  const int cyl = family_.cylinders;
  const double firings = FiringHz(rpm) * frames / rate_;
  // Rounds to whole engine cycles, at least one, so the cylinder pattern closes at the join. Four
  // cylinders at 2410 rpm over two seconds give 160.67 firings, or 40.17 cycles; that becomes 160
  // firings at 80 Hz and a played rpm of 2400.
  const long k = std::max<long>(cyl, std::lround(firings / cyl) * cyl);
  const double hz = static_cast<double>(k) * rate_ / frames;
  playedRpm = static_cast<float>(hz * 120.0 / cyl);

  const int total = frames + fadeFrames;
  std::vector<double> phase(static_cast<size_t>(total));
  // Computed from the index instead of summed, so no error builds up and the phase is exactly k at
  // `frames`, where the crossfade tail begins.
  for (int i = 0; i < total; ++i) phase[static_cast<size_t>(i)] = static_cast<double>(i) * k / frames;
  const std::vector<float> firingHz(static_cast<size_t>(total), static_cast<float>(hz));
  const std::vector<float> combustion(static_cast<size_t>(total), 1.0f);
  // Each voicing draws its own noise, as three recordings would.
  const uint64_t seed =
      family_.seed * 7919 + static_cast<uint64_t>(k) + static_cast<uint64_t>(voicedRpm) * 31;
  // Played at 2400 rpm and voiced for 1200, the tone is 2: a 400 Hz resonance is rendered at 800
  // Hz and returns to 400 at half pitch.
  return Run(phase, firingHz, combustion, frames, k, seed, playedRpm / voicedRpm);
}

std::vector<float> EngineVoice::Render(const std::vector<float>& rpm, const std::vector<float>& combustion,
                                       uint64_t seed) const {
  std::vector<double> phase(rpm.size());
  std::vector<float> firingHz(rpm.size());
  double p = 0;
  for (size_t i = 0; i < rpm.size(); ++i) {
    // Negative rpm counts as standstill, so the phase can't run backwards; the forward-only search
    // in Run depends on that.
    firingHz[i] = static_cast<float>(FiringHz(std::max(0.0f, rpm[i])));
    phase[i] = p;
    p += firingHz[i] / rate_;
  }
  return Run(phase, firingHz, combustion, 0, 0, seed, 1.0);
}

std::vector<float> EngineVoice::Run(const std::vector<double>& phase, const std::vector<float>& firingHz,
                                    const std::vector<float>& combustion, int loopFrames, long loopFirings,
                                    uint64_t seed, double tone) const {
  const bool loop = loopFrames > 0;
  // Resonances are fixed in Hz whatever the engine speed; playing the clip at another pitch moves
  // them, so they are rendered where that pitch takes them back from. Kept below Nyquist.
  const auto resonance = [&](double hz) { return std::min(hz * tone, 0.45 * rate_); };
  const double ringDecay = family_.ringDecay / tone;
  const double knockDecay = 0.0025 / tone;
  const size_t total = phase.size();
  const size_t len = loop ? static_cast<size_t>(loopFrames) : total;
  const double rate = rate_;
  Noise noise(seed);

  // Body: firing harmonics, each with a slowly beating twin. In a loop the beat is snapped to the loop
  // length so it too repeats exactly.
  std::vector<float> out(len, 0.0f);
  for (size_t h = 0; h < family_.harmonics.size(); ++h) {
    const double order = static_cast<double>(h + 1);
    double beat = family_.detuneHz * (1.0 + 0.5 * static_cast<double>(h)) * (h % 2 == 0 ? 1.0 : -1.0);
    if (loop) beat = std::copysign(Signal::SnapToLoop(std::fabs(beat), loopFrames, rate_), beat);
    const double w = family_.harmonics[h] * family_.bodyLevel;
    for (size_t i = 0; i < len; ++i) {
      const double hz = order * firingHz[i];
      // Fade harmonics out before Nyquist instead of letting them alias, and below hearing, where
      // they would only move the waveform about (cranking, run-down).
      const double room =
          std::clamp((0.45 * rate - hz) / (0.05 * rate), 0.0, 1.0) * std::clamp((hz - 15.0) / 15.0, 0.0, 1.0);
      // At a rate of 22050, harmonics are at full level from 30 to 8820 Hz and silent below 15 Hz
      // or above 9922.5 Hz.
      if (room <= 0) continue;
      const double t = static_cast<double>(i) / rate;
      const double a = kTwoPi * (order * phase[i] + harmonicPhase_[h]);
      const double b = kTwoPi * (order * phase[i] + beat * t + detunePhase_[h]);
      out[i] += static_cast<float>(w * room * (0.25 + 0.75 * combustion[i]) *
                                   (std::sin(a) + family_.detuneMix * std::sin(b)));
    }
  }

  // Pulses, one per firing, placed at their exact (fractional) time.
  std::vector<float> clatter(len, 0.0f);
  const int cyl = family_.cylinders;
  size_t cursor = 0;
  for (long j = 0;; ++j) {
    if (loop && j >= loopFirings) break;
    const int c = static_cast<int>(j % cyl);
    const double eventPhase =
        static_cast<double>(j) + cylinderTiming_[static_cast<size_t>(c)] + family_.jitter * noise.White();
    double at;  // sample position
    float hz, comb;
    if (loop) {
      at = eventPhase * loopFrames / static_cast<double>(loopFirings);
      hz = firingHz[0];
      comb = 1.0f;
    } else {
      if (eventPhase < 0) continue;
      while (cursor + 1 < total && phase[cursor + 1] < eventPhase) ++cursor;
      // Ends a one-shot once the phase falls short of the next firing, which also covers an engine
      // that has stopped turning.
      if (cursor + 1 >= total) break;
      const double span = phase[cursor + 1] - phase[cursor];
      // Interpolates between samples: phases 2.9 and 3.1 at samples 10 and 11 put an event at
      // phase 3 at 10.5. The span test avoids dividing by zero at standstill.
      at = static_cast<double>(cursor) + (span > 0 ? (eventPhase - phase[cursor]) / span : 0.0);
      hz = firingHz[cursor];
      comb = combustion[cursor];
    }
    const float level = cylinderLevel_[static_cast<size_t>(c)] * (1.0f + family_.roughness * noise.White()) *
                        (0.35f + 0.65f * comb);
    // The push lasts 45% of a firing interval, about 5.6 ms at 80 Hz, and is capped at 12 ms below
    // 37.5 Hz.
    const double width = std::min(0.45 / std::max(hz, 1.0f), 0.012);
    const double ringHz = resonance(cylinderRing_[static_cast<size_t>(c)]);
    const size_t length = static_cast<size_t>(std::max(width, 6.0 * ringDecay) * rate) + 2;
    // Starts on the first whole sample after the event and keeps the fraction in tau: an event at
    // 275.625 starts at 276, 0.375 samples in. Plain rounding would make the firing rhythm uneven.
    const long start = static_cast<long>(std::floor(at)) + 1;
    std::vector<float> pulse(length), knock(length);
    for (size_t k = 0; k < length; ++k) {
      const double tau = (static_cast<double>(start) + static_cast<double>(k) - at) / rate;
      double v = family_.ring * std::exp(-tau / ringDecay) * std::sin(kTwoPi * ringHz * tau);
      if (tau < width) v += family_.thump * std::sin(kPi * tau / width);
      pulse[k] = static_cast<float>(level * v);
      // Noise is drawn even when `clatter` is 0, so switching the knock on or off leaves the other
      // layers' random values alone.
      knock[k] =
          static_cast<float>(level * comb * family_.clatter * noise.White() * std::exp(-tau / knockDecay));
    }
    Signal::AddAt(out, pulse, start, loop);
    if (family_.clatter > 0) Signal::AddAt(clatter, knock, start, loop);
  }
  if (family_.clatter > 0) {
    Biquad knockBand = Biquad::BandPass(rate, resonance(family_.clatterHz), 1.8);
    // A loop's filter has to carry its ringing from the end into the start, or the join would be
    // heard.
    if (loop)
      knockBand.RunPeriodic(clatter);
    else
      knockBand.Run(clatter);
    for (size_t i = 0; i < len; ++i) out[i] += 3.0f * clatter[i];
  }

  // Exhaust and intake noise, louder just after each firing.
  Biquad exhaust = Biquad::BandPass(rate, resonance(family_.exhaustNoiseHz), 0.8);
  Biquad intake = Biquad::HighPass(rate, resonance(family_.intakeNoiseHz));
  for (int i = 0; i < 2048; ++i) {  // settle the filters on noise first
    exhaust.Process(noise.White());
    intake.Process(noise.White());
  }
  std::vector<float> hiss(total);
  for (size_t i = 0; i < total; ++i) {
    const double frac = phase[i] - std::floor(phase[i]);
    // With a depth of 0.6 the noise is at 1.0 on the firing and decays to about 0.42 just before
    // the next.
    const double pulseShape =
        (1.0 - family_.noisePulseDepth) + family_.noisePulseDepth * std::exp(-frac / 0.3);
    const float e = exhaust.Process(noise.White());
    const float n = intake.Process(noise.White());
    const float amount = 0.3f + 0.7f * combustion[i];
    hiss[i] =
        static_cast<float>(pulseShape * amount * (2.5f * family_.exhaustNoise * e + family_.intakeNoise * n));
  }
  // Noise has no period to repeat, hence the blend. The tail's phase is the head's plus a whole
  // number, so their pulsing lines up.
  if (loop) hiss = Signal::CrossfadeLoop(hiss, loopFrames);
  for (size_t i = 0; i < len; ++i) out[i] += hiss[i];
  return out;
}

}  // namespace soundgen
