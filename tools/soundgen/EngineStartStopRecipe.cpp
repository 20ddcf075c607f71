/*
 * Renders the one-shot clips for starting and stopping an engine. Both methods first draw
 * per-sample curves of rpm and combustion, let EngineVoice turn them into engine sound, and then
 * add what the engine voice lacks: the starter motor in one, a low thud in the other. Level
 * envelopes, edge fades and mastering follow in that order.
 */
#include "soundgen/EngineStartStopRecipe.h"

#include <algorithm>
#include <cmath>

#include "soundgen/Biquad.h"
#include "soundgen/EngineVoice.h"
#include "soundgen/Envelope.h"
#include "soundgen/Noise.h"
#include "soundgen/Signal.h"

namespace soundgen {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr float kCrankRpm = 240;

}  // namespace

SoundClip EngineStartStopRecipe::Start(const EngineFamily& family) {
  // Has to be above 0.08, or the breakpoints below would no longer be in time order, which
  // Envelope relies on.
  const float crank = family.crankSeconds;
  const float seconds = crank + 1.3f;
  const size_t n = static_cast<size_t>(seconds * kRate);
  // With an idle of 800 the revs peak at 1360, fall to 1156 and settle at 800 one second after
  // cranking ends.
  const float flare = family.idleRpm * 1.7f;
  // Cranking with a compression wobble, the catch, a flare, then idle.
  const Envelope rpmShape({{0.0f, 0.0f},
                           {0.08f, kCrankRpm},
                           {crank, kCrankRpm},
                           {crank + 0.3f, flare},
                           {crank + 0.55f, flare * 0.85f},
                           {crank + 1.0f, family.idleRpm}});
  // Combustion starts just before the starter lets go and is full 0.08 seconds after, so the catch
  // overlaps the last cranking.
  const Envelope firing({{0.0f, 0.0f}, {crank - 0.05f, 0.0f}, {crank + 0.08f, 1.0f}});
  const Envelope level({{0.0f, 1.0f}, {seconds - 0.35f, 1.0f}, {seconds, 0.0f}});
  std::vector<float> rpm(n), comb(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    rpm[i] = rpmShape.At(t);
    comb[i] = firing.At(t);
  }
  const EngineVoice voice(family, kRate);
  // Start and Stop multiply the family seed differently, and the starter below adds 2 instead of
  // 1, to give each its own noise stream.
  std::vector<float> engine = voice.Render(rpm, comb, family.seed * 31 + 1);

  // The starter: a geared whine riding on the crank speed, slowed at each compression stroke.
  Noise noise(family.seed * 31 + 2);
  Biquad gearBuzz = Biquad::BandPass(kRate, 1100, 3.0);
  const Envelope starterLevel({{0.0f, 0.0f}, {0.04f, 1.0f}, {crank, 1.0f}, {crank + 0.15f, 0.0f}});
  double phase = 0, crankPhase = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // At 240 rpm four cylinders give 8 compressions a second, two give 4.
    const double compressions = kCrankRpm / 60.0 * family.cylinders / 2.0;
    crankPhase += compressions / kRate;
    // Each compression stroke drags the starter down in speed and up in load.
    const double stroke = std::exp(-(crankPhase - std::floor(crankPhase)) / 0.25);
    // The whine drops to 0.88 of its speed, 140.8 Hz, as a stroke begins and is almost back to 160
    // Hz when the next one comes.
    const double slow = 1.0 - 0.12 * stroke;
    // Phase is accumulated rather than computed from t, so the changing speed bends the pitch
    // without jumps. The ramp matches the 0.08 seconds in which the crank gets up to speed.
    phase += 160.0 * slow * std::min(1.0f, t / 0.08f) / kRate;
    double whine = 0;
    for (int h = 1; h <= 5; ++h) whine += std::sin(kTwoPi * h * phase) / h;
    const float buzz = gearBuzz.Process(noise.White());
    engine[i] += starterLevel.At(t) * static_cast<float>((0.5 + 0.5 * stroke) * (0.2 * whine + 0.4 * buzz));
    // Applied after the starter is mixed in, so the closing fade covers the whole sound.
    engine[i] *= level.At(t);
  }

  SoundClip clip;
  clip.name = "engine/" + family.name + "_start";
  clip.rate = kRate;
  clip.samples = std::move(engine);
  Signal::FadeEdges(clip.samples, kRate, 0.01f, 0.05f);
  Signal::Master(clip, family.drive);
  return clip;
}

SoundClip EngineStartStopRecipe::Stop(const EngineFamily& family) {
  const float seconds = 1.6f;
  const float keyOff = 0.15f;
  const float stall = 0.95f;
  const size_t n = static_cast<size_t>(seconds * kRate);
  std::vector<float> rpm(n), comb(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    if (t < keyOff) {
      rpm[i] = family.idleRpm;
    } else {
      // Run-down that reaches zero at the stall.
      const float u = std::clamp((t - keyOff) / (stall - keyOff), 0.0f, 1.0f);
      // Halfway down, an idle of 800 has fallen to about 220. The exponential alone would still
      // leave 30 percent of idle at the stall; the linear factor brings it to zero.
      rpm[i] = family.idleRpm * (1.0f - u) * std::exp(-1.2f * u);
    }
    // Combustion is gone 50 ms after key-off while the engine still turns, leaving the weaker
    // pulses that EngineVoice gives an unfired stroke.
    comb[i] = t < keyOff ? 1.0f : std::max(0.0f, 1.0f - (t - keyOff) / 0.05f);
  }
  const EngineVoice voice(family, kRate);
  std::vector<float> engine = voice.Render(rpm, comb, family.seed * 37 + 1);
  // Must end at zero: EngineVoice keeps some noise going even without combustion or rpm, and it
  // would be heard after the stall.
  const Envelope level(
      {{0.0f, 1.0f}, {keyOff, 1.0f}, {keyOff + 0.1f, 0.6f}, {stall, 0.3f}, {stall + 0.1f, 0.0f}});
  for (size_t i = 0; i < n; ++i) engine[i] *= level.At(static_cast<float>(i) / kRate);

  // The block rocks back on its mounts as it stops.
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate - stall;
    if (t < 0) continue;
    const float rock = Envelope::AttackDecay(t, 0.01f, 0.06f);
    // Added after the level envelope, which would silence it from 1.05 seconds on.
    engine[i] += 0.12f * rock * static_cast<float>(std::sin(kTwoPi * 38.0 * t));
  }

  SoundClip clip;
  clip.name = "engine/" + family.name + "_stop";
  clip.rate = kRate;
  clip.samples = std::move(engine);
  Signal::FadeEdges(clip.samples, kRate, 0.01f, 0.2f);
  Signal::Master(clip, family.drive);
  return clip;
}

}  // namespace soundgen
