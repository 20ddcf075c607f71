#pragma once
// The designer-set values of a car (mass, engine, gearbox, steering, brakes, grip, suspension): the
// test car's values as defaults, with a car's tuning file merged over them. A tuning file is a JSON
// object keyed by component: {"RigidBody": {...}, "CarController": {...}, "FrontWheels": {"Wheel":
// {...}, "WheelCollider": {...}}, "RearWheels": {...}, "CarSFX": {...}, "AerodynamicForce": {...}};
// objects merge key by key, any other value replaces what was there.
#include <string>

#include "engine/assets/ContentJson.h"

namespace cargen {

class DesignerValues {
 public:
  engine::Json rigidBody = engine::Json::object();
  engine::Json carController = engine::Json::object();  // without the scene references
  engine::Json frontWheel = engine::Json::object(), frontCollider = engine::Json::object();
  engine::Json rearWheel = engine::Json::object(), rearCollider = engine::Json::object();
  // Crash damage: how hard the body dents and how far a dent spreads. A tuning file may override
  // any field under "VehicleDamageController".
  engine::Json damage = DefaultDamage();
  float engineHealth = 100;
  float lampHealth = 1.25f;  // glass: a nudge leaves it, a 50 km/h hit breaks it

  static engine::Json DefaultDamage();
  // The car's sound: "EngineFamily" names the engine loops in sounds/sounds.json; any other key is
  // a CarSFX field that overrides what the family gives.
  engine::Json carSfx = engine::Json::object();
  // The spoiler's downforce and air resistance; empty for a car without one.
  engine::Json aerodynamicForce = engine::Json::object();

  // From a car template (TestCar.json): the root's RigidBody and CarController fields, and the
  // Wheel and WheelCollider fields of its "Wheel FL" and "Wheel RL"; references are left out.
  bool ReadTemplate(const engine::Json& root, std::string& error);
  bool LoadTemplate(const std::string& path, std::string& error);
  // Merges a tuning object; unknown top-level keys are refused so a typo does not pass unseen.
  bool ApplyTuning(const engine::Json& tuning, std::string& error);
  bool LoadTuning(const std::string& path, std::string& error);

  // `over` merged into `base`: objects key by key (recursively), anything else replaces.
  static void Merge(engine::Json& base, const engine::Json& over);

  float Mass() const;
  // Where a wheel's centre rests below the top of its travel, for the front or rear axle.
  float RestDrop(bool front) const;
  float SuspensionDistance(bool front) const;
  float TargetPosition(bool front) const;
};

}  // namespace cargen
