#pragma once
// The sound objects the generators put on every vehicle: a "Sounds" object below the root with the
// vehicle's sound component and one audio source per voice (engine, tyres, scrapes, effects, and the
// car's turbo, boost and wind). The clips come from the sound generator's index,
// sounds/sounds.json: an engine family names its loops and their base rpm.
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"

namespace meshkit {

class SoundRig {
 public:
  struct Family {
    std::string name;
    std::string low, mid, high, start, stop;  // clip files relative to assets/
    float baseRpm = 0;                        // the rpm all three loops play the engine at
  };

  // Reads `assets`/sounds/sounds.json; false with the reason when it cannot.
  bool Load(const std::string& assets, std::string& error);
  const Family* FindFamily(const std::string& name) const;

  // A car's sounds. The loops share one pitch, which runs with the engine speed: MinEnginePitch =
  // minRpm / base rpm, MaxEnginePitch = maxRpm / base rpm, so every loop is heard firing at the
  // engine's rate. `overrides` (CarSFX fields) are merged last.
  engine::Json CarSounds(const Family& family, float minRpm, float maxRpm, bool turbo, bool boost,
                         const engine::Json& overrides) const;
  // Tyres, hits and scrapes only: a trailer.
  engine::Json VehicleSounds() const;

  // Adds the sound object to a vehicle whose root carries its controller, which the sound needs
  // above it: a car's or bike's (CarController, BikeController) from `family` and the root's Engine
  // fields (MinRPM, MaxRPM, EnableTurbo, EnableBoost), a trailer's (TrailerController,
  // VehicleController) with tyres, hits and scrapes. A root without one is left as it is. False with
  // the reason when the family is unknown.
  bool AddToVehicle(engine::Json& root, const std::string& family, std::string& error) const;

 private:
  engine::Json Sounds(const std::string& component, engine::Json fields, engine::Json sources) const;
  engine::Json VehicleFields() const;
  std::vector<Family> families_;
};

}  // namespace meshkit
