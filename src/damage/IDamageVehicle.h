#pragma once

namespace engine {
struct Collision;
}

namespace Zavrin {

class IGlassShardsSound;

// What the damage code asks of the vehicle it sits on. The vehicle code builds on the damage code,
// not the other way round, so the vehicle answers through this.
class IDamageVehicle {
 public:
  virtual bool DamageIsLocalVehicle() const = 0;   // simulated on this device
  virtual bool DamageIsPlayerVehicle() const = 0;  // the player drives it: its crashes earn score
  virtual float DamageCurrentSpeed() const = 0;    // m/s
  // 0 below 1 m/s, 1 moving forwards, -1 moving backwards.
  virtual int DamageVehicleDirection() const = 0;
  // A driveable car (or bike), as opposed to a trailer: windows look for the nearest one.
  virtual bool DamageIsCar() const = 0;
  // The vehicle's sound as a window hears it; null without one.
  virtual IGlassShardsSound* DamageGlassShardsSound() = 0;
  // A loose panel's own contacts count as the vehicle's.
  virtual void DamageOnCollisionEnter(const engine::Collision& collision) = 0;

 protected:
  ~IDamageVehicle() = default;
};

}  // namespace Zavrin
