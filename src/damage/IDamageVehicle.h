#pragma once

namespace Zavrin {

// What the damage controller asks of the vehicle it sits on. The vehicle code builds on the damage
// code, not the other way round, so the vehicle answers through this.
class IDamageVehicle {
 public:
  virtual bool DamageIsLocalVehicle() const = 0;   // simulated on this device
  virtual bool DamageIsPlayerVehicle() const = 0;  // the player drives it: its crashes earn score

 protected:
  ~IDamageVehicle() = default;
};

}  // namespace Zavrin
