#pragma once
// The tone of one kind of engine: how its firing pulses, harmonics and noise are mixed, and the rpm of
// its three loops. The table in EngineFamily.cpp is the whole engine line-up of the game.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

struct EngineFamily {
  std::string name;                   // file prefix: engine/<name>_low.wav
  std::vector<std::string> vehicles;  // who uses it (documentation and the index file)
  int cylinders = 4;                  // four-stroke: firing frequency = rpm / 60 * cylinders / 2
  float idleRpm = 800;
  // Every loop plays the engine at `baseRpm`: the car's sound pitches them all alike, so one base
  // rpm keeps the heard firing rate on the engine's at any speed. What differs between the loops is
  // the tone: each is voiced for the engine speed it stands for (`lowRpm`, `midRpm`, `highRpm`),
  // its exhaust ring and noise bands placed where that pitch puts them back.
  float baseRpm = 2400;
  float lowRpm = 1200, midRpm = 3300, highRpm = 5700;

  // Smooth body: weights of firing orders 1, 2, 3, ...; each is doubled by a copy beating `detuneHz`
  // away at `detuneMix` of its level.
  std::vector<float> harmonics;
  float detuneHz = 0.5f;
  float detuneMix = 0.35f;
  float bodyLevel = 0.55f;

  // Firing pulses: a half-sine push (`thump`) plus the exhaust ringing (`ring`) at `resonanceHz`
  // dying away with `ringDecay` seconds.
  float thump = 0.6f;
  float ring = 0.5f;
  float resonanceHz = 400;
  float ringDecay = 0.004f;
  // Per-cylinder differences: level spread, firing-time spread (fraction of a firing interval) and
  // exhaust-length spread; `timing` overrides the spread with a fixed pattern (uneven firing twins).
  float cylinderSpread = 0.08f;
  float timingSpread = 0.01f;
  float resonanceSpread = 0.05f;
  std::vector<float> timing;
  // Cycle-to-cycle combustion variation of each pulse's level and time (fraction of an interval).
  float roughness = 0.05f;
  float jitter = 0.01f;

  // Exhaust noise (band-pass) and intake hiss (high-pass), both pulsing with the firing.
  float exhaustNoise = 0.12f;
  float exhaustNoiseHz = 700;
  float intakeNoise = 0.04f;
  float intakeNoiseHz = 3000;
  float noisePulseDepth = 0.6f;
  // Diesel knock: a short bright noise burst on each firing.
  float clatter = 0;
  float clatterHz = 2600;

  float drive = 1.6f;  // saturation
  float crankSeconds = 0.7f;
  uint64_t seed = 1;

  // The shipped families in a fixed order.
  static const std::vector<EngineFamily>& All();
};

}  // namespace soundgen
