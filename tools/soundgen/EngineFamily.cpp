/*
 * Keeps the table of engine sounds, one entry per engine type, with the rpm values, harmonics,
 * noise and timing settings that tell them apart. All returns the same constant list to every
 * caller. Most entries begin with the struct's defaults and set only what differs, while the turbo
 * begins as a copy of the petrol engine.
 */
#include "soundgen/EngineFamily.h"

namespace soundgen {

const std::vector<EngineFamily>& EngineFamily::All() {
  // Built by the lambda on the first call and only once, even if several threads arrive together.
  // The returned reference stays good until static objects are destroyed at exit.
  static const std::vector<EngineFamily> families = [] {
    std::vector<EngineFamily> all;

    EngineFamily petrol;  // plain inline four: clean, a little buzzy at the top
    petrol.name = "petrol4";
    petrol.vehicles = {"hatchback", "saloon"};
    petrol.cylinders = 4;
    petrol.idleRpm = 800;
    petrol.baseRpm = 2400;
    // In every family these three speeds and baseRpm are whole turns per second: here 20, 55 and
    // 95, with 40 for the base. Idle speeds need not be; the diesel's 750 rpm is 12.5.
    petrol.lowRpm = 1200, petrol.midRpm = 3300, petrol.highRpm = 5700;
    petrol.harmonics = {1.0f, 0.55f, 0.35f, 0.22f, 0.12f, 0.08f};
    petrol.resonanceHz = 420;
    petrol.seed = 101;
    all.push_back(petrol);

    // Being a copy, it keeps petrol's 4 cylinders and 800 rpm idle, and a change to any petrol
    // value not set again below changes this engine too.
    EngineFamily turbo = petrol;  // the turbine muffles the exhaust and adds intake rush
    turbo.name = "turbo4";
    turbo.vehicles = {"hot hatch"};
    turbo.baseRpm = 2400;
    turbo.lowRpm = 1200, turbo.midRpm = 3600, turbo.highRpm = 6300;
    // Assignment replaces the whole list, so petrol's sixth harmonic does not survive here. Every
    // family's list starts at 1 and falls from there, with five to seven entries.
    turbo.harmonics = {1.0f, 0.5f, 0.25f, 0.12f, 0.06f};
    turbo.resonanceHz = 300;
    turbo.ringDecay = 0.003f;
    turbo.exhaustNoise = 0.16f;
    turbo.exhaustNoiseHz = 500;
    turbo.intakeNoise = 0.09f;
    turbo.intakeNoiseHz = 2200;
    turbo.drive = 1.8f;
    // Each family has its own seed; without this line the copy would share petrol's 101.
    turbo.seed = 202;
    all.push_back(turbo);

    EngineFamily diesel;  // heavy low pulses, rough, knocking
    diesel.name = "diesel4";
    diesel.vehicles = {"van", "pickup"};
    diesel.cylinders = 4;
    diesel.idleRpm = 750;
    diesel.baseRpm = 1800;
    diesel.lowRpm = 1020, diesel.midRpm = 2220, diesel.highRpm = 3780;
    diesel.harmonics = {1.0f, 0.7f, 0.5f, 0.35f, 0.25f};
    diesel.thump = 0.9f;
    diesel.ring = 0.3f;
    diesel.resonanceHz = 260;
    diesel.ringDecay = 0.006f;
    diesel.roughness = 0.12f;
    diesel.jitter = 0.02f;
    diesel.cylinderSpread = 0.12f;
    diesel.exhaustNoise = 0.1f;
    diesel.exhaustNoiseHz = 400;
    // No other family sets this one, so the rest stay at the struct's default.
    diesel.clatter = 0.35f;
    diesel.drive = 2.2f;
    diesel.crankSeconds = 1.0f;
    diesel.seed = 303;
    all.push_back(diesel);

    EngineFamily v6;  // three pulses a turn: raspy
    v6.name = "v6";
    v6.vehicles = {"coupe"};
    v6.cylinders = 6;
    v6.idleRpm = 800;
    v6.baseRpm = 2460;
    v6.lowRpm = 1200, v6.midRpm = 3600, v6.highRpm = 6600;
    v6.harmonics = {1.0f, 0.6f, 0.45f, 0.3f, 0.2f, 0.15f};
    v6.resonanceHz = 520;
    v6.ringDecay = 0.0035f;
    v6.cylinderSpread = 0.12f;
    v6.timingSpread = 0.02f;
    v6.exhaustNoiseHz = 900;
    v6.drive = 2.0f;
    v6.seed = 404;
    all.push_back(v6);

    EngineFamily v8;  // cross-plane V8: uneven bank pulses give the burble
    v8.name = "v8";
    v8.vehicles = {"muscle car"};
    v8.cylinders = 8;
    v8.idleRpm = 700;
    v8.baseRpm = 2160;
    v8.lowRpm = 960, v8.midRpm = 3000, v8.highRpm = 5400;
    v8.harmonics = {1.0f, 0.5f, 0.3f, 0.18f, 0.1f};
    v8.thump = 0.8f;
    v8.ring = 0.45f;
    v8.resonanceHz = 230;
    v8.ringDecay = 0.007f;
    v8.bodyLevel = 0.4f;
    v8.cylinderSpread = 0.35f;
    // Eight entries for eight cylinders, the first at zero; the twin below likewise has two for
    // two. The other families leave the list at its default, and the v6 sets timingSpread instead.
    v8.timing = {0.0f, 0.12f, -0.08f, 0.14f, -0.1f, 0.05f, 0.1f, -0.12f};
    v8.roughness = 0.1f;
    v8.jitter = 0.02f;
    v8.exhaustNoiseHz = 350;
    v8.drive = 2.2f;
    v8.crankSeconds = 0.8f;
    v8.seed = 505;
    all.push_back(v8);

    EngineFamily v10;  // high-revving V10: bright, many strong harmonics
    v10.name = "v10";
    v10.vehicles = {"supercar"};
    v10.cylinders = 10;
    v10.idleRpm = 1000;
    v10.baseRpm = 3000;
    v10.lowRpm = 1500, v10.midRpm = 4800, v10.highRpm = 8100;
    v10.harmonics = {1.0f, 0.7f, 0.55f, 0.4f, 0.3f, 0.22f, 0.15f};
    v10.ring = 0.55f;
    v10.resonanceHz = 900;
    v10.ringDecay = 0.002f;
    v10.cylinderSpread = 0.06f;
    v10.exhaustNoiseHz = 1500;
    v10.intakeNoise = 0.06f;
    v10.intakeNoiseHz = 4000;
    v10.drive = 2.4f;
    v10.seed = 606;
    all.push_back(v10);

    EngineFamily twin;  // parallel twin with uneven firing: a loping bike beat
    twin.name = "twin";
    twin.vehicles = {"motorbike"};
    twin.cylinders = 2;
    twin.idleRpm = 1200;
    twin.baseRpm = 3600;
    twin.lowRpm = 1800, twin.midRpm = 5400, twin.highRpm = 9600;
    twin.harmonics = {1.0f, 0.6f, 0.45f, 0.3f, 0.22f, 0.15f, 0.1f};
    twin.thump = 0.9f;
    twin.resonanceHz = 600;
    twin.ringDecay = 0.003f;
    twin.timing = {0.0f, -0.1f};
    twin.exhaustNoise = 0.14f;
    twin.exhaustNoiseHz = 1200;
    twin.intakeNoise = 0.05f;
    twin.drive = 2.0f;
    // Only the diesel, the v8 and this engine set their own value, and this is the shortest of the
    // three.
    twin.crankSeconds = 0.5f;
    twin.seed = 707;
    all.push_back(twin);
    return all;
  }();
  return families;
}

}  // namespace soundgen
