#pragma once
// The motorbike: frame with tank, seat and engine, front fork, handlebar, swing arm on its pivot, two
// wheels and a rider, each moving piece its own mesh, and its template. Frame: origin on the ground
// at the middle of the wheelbase, +z forward.
#include <string>
#include <vector>

#include "cargen/CarModel.h"
#include "cargen/DesignerValues.h"
#include "engine/assets/ContentJson.h"

namespace cargen {

class BikeModel {
 public:
  static constexpr float kWheelbase = 1.42f;
  static constexpr float kWheelRadius = 0.31f;
  static constexpr float kTravel = 0.15f;  // suspension distance; rests at half of it

  BikeModel();

  const std::vector<CarPart>& Parts() const { return parts_; }
  // `defaults` give the tyre friction; the bike's own mass, suspension and radius go over them.
  engine::Json Template(const DesignerValues& defaults) const;
  std::vector<CarModel::MaterialFile> Materials() const;

  static constexpr const char* kFolder = "meshes/bike";

 private:
  std::vector<CarPart> parts_;
};

}  // namespace cargen
