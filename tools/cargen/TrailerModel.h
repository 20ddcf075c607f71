#pragma once
// The two-axle box trailer: cargo box on a chassis with mudguards, an A-frame drawbar ending in the
// coupling head, a support leg that winds up and down, four wheels, and its template. Frame: origin
// on the ground under the middle of the box, +z towards the drawbar.
#include <vector>

#include "cargen/CarModel.h"
#include "cargen/DesignerValues.h"
#include "engine/assets/ContentJson.h"

namespace cargen {

class TrailerModel {
 public:
  static constexpr float kWheelRadius = 0.28f;
  static constexpr float kTrack = 1.5f;
  static constexpr float kTravel = 0.15f;
  static constexpr float kFrontAxle = 0.5f, kRearAxle = -0.5f;  // tandem axles around the box's middle
  static constexpr float kCouplingZ = 2.35f, kCouplingY = 0.45f;

  TrailerModel();

  const std::vector<CarPart>& Parts() const { return parts_; }
  engine::Json Template(const DesignerValues& defaults) const;
  std::vector<CarModel::MaterialFile> Materials() const;

  static constexpr const char* kFolder = "meshes/trailer";

 private:
  std::vector<CarPart> parts_;
};

}  // namespace cargen
