#include "cargen/DesignerValues.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "meshkit/GeneratorFiles.h"

namespace cargen {
namespace {

// Returns a pointer into the given JSON, valid only while that JSON lives unchanged. The first
// component of the type decides: if it has no "fields" the result is null, the same as when no
// component matches.
const engine::Json* FindComponent(const engine::Json& object, const std::string& type) {
  if (!object.contains("components") || !object["components"].is_array()) return nullptr;
  for (const engine::Json& c : object["components"])
    if (c.is_object() && c.value("type", "") == type) return c.contains("fields") ? &c["fields"] : nullptr;
  return nullptr;
}

// Looks at direct children only, and the first one with the name wins. The pointer is into the
// given JSON, as with FindComponent.
const engine::Json* FindChild(const engine::Json& object, const std::string& name) {
  if (!object.contains("children") || !object["children"].is_array()) return nullptr;
  for (const engine::Json& c : object["children"])
    if (c.is_object() && c.value("name", "") == name) return &c;
  return nullptr;
}

// Works on a copy, so the template being read stays whole; a key that is not there is simply
// passed over.
engine::Json Without(const engine::Json& fields, std::initializer_list<const char*> keys) {
  engine::Json out = fields;
  for (const char* k : keys) out.erase(k);
  return out;
}

// A missing key and a value that is not a number both give the fallback, so a wrongly typed field
// raises no error here.
float Number(const engine::Json& json, const char* key, float fallback) {
  return json.contains(key) && json[key].is_number() ? json[key].get<float>() : fallback;
}

}  // namespace

engine::Json DesignerValues::DefaultDamage() {
  // A 50 km/h barrier hit (13.9 m/s) dents within 1.2 m of it, a 120 km/h one (33 m/s) within 2.9 m
  // and more than twice as deep; the engine behind the nose loses a little at 50 and a lot at 120. The
  // fall-off over (distance / radius)^2 is (1 - x)^2: a dent with a crease in the middle that fades smoothly
  // into the undamaged skin.
  engine::Json d = engine::Json::object();
  d["DamageFactor"] = 1;
  d["MaxCollisionMagnitude"] = 40;
  d["MaxImpulseMagnitude"] = 35;
  d["MaxDeformRadiusInMaxMag"] = 3.5;
  d["DeformMultiplier"] = 0.5;
  d["DamageDistanceCurve"] =
      engine::Json::array({engine::Json::array({0, 1, 0, -2}), engine::Json::array({1, 0, 0, 0})});
  d["MaxContactPoints"] = 3;
  d["MaxDamageQueueCount"] = 200;
  d["NoiseSize"] = 10;
  return d;
}

// For example, {"a": {"x": 1, "y": 2}} with {"a": {"y": 5}} over it becomes {"a": {"x": 1, "y":
// 5}}. Arrays are replaced whole, not joined, and a null in `over` is stored as null and does not
// remove the key.
void DesignerValues::Merge(engine::Json& base, const engine::Json& over) {
  if (!base.is_object() || !over.is_object()) {
    base = over;
    return;
  }
  for (auto it = over.begin(); it != over.end(); ++it) {
    if (base.contains(it.key()))
      Merge(base[it.key()], it.value());
    else
      base[it.key()] = it.value();
  }
}

// Everything is looked up and checked before the first member is assigned, so a refused template
// leaves the current values as they were. Only the left wheel of each axle is read, and its values
// stand for the whole axle.
bool DesignerValues::ReadTemplate(const engine::Json& file, std::string& error) {
  const engine::Json* root = file.is_object() && file.contains("root") ? &file["root"] : nullptr;
  if (!root) {
    error = "not a template (no \"root\")";
    return false;
  }
  const engine::Json* body = FindComponent(*root, "RigidBody");
  const engine::Json* car = FindComponent(*root, "CarController");
  const engine::Json* fl = FindChild(*root, "Wheel FL");
  const engine::Json* rl = FindChild(*root, "Wheel RL");
  if (!body || !car || !fl || !rl) {
    error =
        "the template needs a RigidBody and a CarController on its root and children \"Wheel FL\" and "
        "\"Wheel RL\"";
    return false;
  }
  const engine::Json* flw = FindComponent(*fl, "Wheel");
  const engine::Json* flc = FindComponent(*fl, "WheelCollider");
  const engine::Json* rlw = FindComponent(*rl, "Wheel");
  const engine::Json* rlc = FindComponent(*rl, "WheelCollider");
  if (!flw || !flc || !rlw || !rlc) {
    error = "\"Wheel FL\" and \"Wheel RL\" need a Wheel and a WheelCollider";
    return false;
  }
  rigidBody = *body;
  // VehicleName goes too: CarTemplate merges these fields over its own, so the base car's name
  // would otherwise replace each generated car's display name.
  carController = Without(*car, {"Wheels", "COM", "BaseViews", "FirstPersonCameraPos", "VehicleName"});
  frontWheel = Without(*flw, {"WheelView", "WheelHub", "AntiRollWheel"});
  rearWheel = Without(*rlw, {"WheelView", "WheelHub", "AntiRollWheel"});
  frontCollider = *flc;
  rearCollider = *rlc;
  return true;
}

bool DesignerValues::LoadTemplate(const std::string& path, std::string& error) {
  const engine::LoadResult<engine::Json> json = meshkit::ReadJsonFile(path);
  if (!json) {
    error = json.Error();
    return false;
  }
  std::string reason;
  if (!ReadTemplate(json.Value(), reason)) {
    error = fmt::format("{}: {}", path, reason);
    return false;
  }
  return true;
}

bool DesignerValues::ApplyTuning(const engine::Json& tuning, std::string& error) {
  if (!tuning.is_object()) {
    error = "a tuning file must be an object";
    return false;
  }
  for (auto it = tuning.begin(); it != tuning.end(); ++it) {
    const std::string& key = it.key();
    if (!it.value().is_object()) {
      error = fmt::format("\"{}\" must be an object of fields", key);
      return false;
    }
    if (key == "RigidBody") {
      Merge(rigidBody, it.value());
    } else if (key == "CarController") {
      Merge(carController, it.value());
    } else if (key == "VehicleDamageController") {
      Merge(damage, it.value());
    } else if (key == "CarSFX") {
      Merge(carSfx, it.value());
    } else if (key == "FrontWheels" || key == "RearWheels") {
      const bool front = key == "FrontWheels";
      for (auto c = it.value().begin(); c != it.value().end(); ++c) {
        if (c.key() == "Wheel") {
          Merge(front ? frontWheel : rearWheel, c.value());
        } else if (c.key() == "WheelCollider") {
          Merge(front ? frontCollider : rearCollider, c.value());
        } else {
          error = fmt::format("\"{}\" holds \"{}\"; only \"Wheel\" and \"WheelCollider\" are known", key,
                              c.key());
          return false;
        }
      }
    } else if (key == "AerodynamicForce") {
      Merge(aerodynamicForce, it.value());
    } else {
      error = fmt::format(
          "unknown key \"{}\" (RigidBody, CarController, CarSFX, FrontWheels, RearWheels, AerodynamicForce)",
          key);
      return false;
    }
  }
  // The scene references are the generator's; a tuning file cannot name them.
  for (const char* k : {"Wheels", "COM", "BaseViews", "FirstPersonCameraPos"}) carController.erase(k);
  for (engine::Json* w : {&frontWheel, &rearWheel})
    for (const char* k : {"WheelView", "WheelHub", "AntiRollWheel"}) w->erase(k);
  return true;
}

bool DesignerValues::LoadTuning(const std::string& path, std::string& error) {
  const engine::LoadResult<engine::Json> json = meshkit::ReadJsonFile(path);
  if (!json) {
    error = json.Error();
    return false;
  }
  std::string reason;
  if (!ApplyTuning(json.Value(), reason)) {
    error = fmt::format("{}: {}", path, reason);
    return false;
  }
  return true;
}

float DesignerValues::Mass() const { return Number(rigidBody, "mass", 1); }

float DesignerValues::SuspensionDistance(bool front) const {
  return Number(front ? frontCollider : rearCollider, "suspensionDistance", 0.3f);
}

// Falls back to 0.5, the middle of the travel, when the spring or its target is missing.
float DesignerValues::TargetPosition(bool front) const {
  const engine::Json& c = front ? frontCollider : rearCollider;
  return c.contains("suspensionSpring") ? Number(c["suspensionSpring"], "targetPosition", 0.5f) : 0.5f;
}

float DesignerValues::RestDrop(bool front) const {
  // Our wheel solver preloads each spring with the weight its wheel carries (the body's weight
  // shared without a moment about the centre of mass), so at rest the spring sits at its target
  // position whatever its rate and the mass on it: the wheel hangs (1 - target) of the travel below
  // the top. The rate and the mass share only decide how far a load away from rest moves it.
  const float d = SuspensionDistance(front);
  // The clamp keeps the result between zero and the full travel. With a distance of 0.3, a target
  // of 0.5 gives a drop of 0.15, a target of 0.25 gives 0.225, and a target of 1 gives 0.
  const float t = std::clamp(TargetPosition(front), 0.0f, 1.0f);
  return d * (1 - t);
}

}  // namespace cargen
