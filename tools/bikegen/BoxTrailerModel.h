#pragma once
// The two-axle box trailer built from its parameters: a ribbed cargo box on a floor and chassis,
// mudguards over the tandem wheels, an A-frame drawbar ending in the coupling head, a support leg at
// the front, lamps, and its template. Frame: origin on the ground under the middle of the box, +z
// towards the drawbar.
#include "bikegen/GeneratedVehicle.h"
#include "bikegen/TrailerParams.h"
#include "engine/core/Vector3.h"

namespace bikegen {

class BoxTrailerModel {
 public:
  explicit BoxTrailerModel(const TrailerParams& params);

  GeneratedVehicle Build() const;

  // Wheel centre at rest: 0 front left, 1 front right, 2 rear left, 3 rear right.
  engine::Vector3 WheelCentre(int index) const;
  engine::Vector3 CouplingPoint() const;
  // Where the leg is fixed to the drawbar (its object's origin) and how far down its foot reaches.
  engine::Vector3 LegMount() const;
  float LegReach() const;

 private:
  float DrawbarHeight(float z) const;

  TrailerParams p_;
};

}  // namespace bikegen
