#pragma once

namespace Zavrin {

// What the trailer coupling asks of a vehicle's lamps. The lamps live with the effects, which build
// on the vehicles, so the vehicles reach them through this (CarLighting implements it).
class IVehicleLighting {
 public:
  virtual ~IVehicleLighting() = default;
  // A second lighting that gets the same commands (a coupled trailer's), or none.
  virtual void SetAdditionalLighting(IVehicleLighting* lighting) = 0;
  virtual void SwithOffAllLights() = 0;
};

}  // namespace Zavrin
