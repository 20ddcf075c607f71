#pragma once
// The car's template (assets/templates/cars/<Id>.json) and its parts list
// (assets/meshes/cars/<Id>/parts.json) from its model and designer values.
#include <string>

#include "cargen/CarModel.h"
#include "cargen/DesignerValues.h"
#include "engine/assets/ContentJson.h"

namespace cargen {

class CarTemplate {
 public:
  CarTemplate(const CarModel& model, const DesignerValues& values) : model_(model), values_(values) {}

  // Mesh paths inside the assets folder: meshes/cars/<Id>/<file>.
  static std::string MeshFolder(const std::string& id) { return "meshes/cars/" + id; }

  // The "Sounds" object (meshkit::SoundRig) placed below the root; none when left unset.
  void SetSounds(engine::Json sounds) { sounds_ = std::move(sounds); }

  engine::Json Template() const;
  // Each loose panel's hinge (point and axis in the car's frame, swing limits), each window's and
  // lamp's materials: what the damage and lighting set-up reads to add joints and switch lamps.
  engine::Json PartsList() const;

  // The y of a wheel object: where the top of its travel must sit so the wheel rests on the ground.
  float WheelObjectY(bool front) const;

 private:
  // A lamp's LightObject and the emitter it shows while lit.
  void AddLamp(engine::Json& object, const CarPart& part) const;
  // Skid marks, exhaust, backfire and boost flames, hit sparks and engine smoke.
  engine::Json Effects() const;
  engine::Json DashboardNeedles() const;

  const CarModel& model_;
  const DesignerValues& values_;
  engine::Json sounds_;
};

}  // namespace cargen
