#pragma once

namespace Zavrin {

class CarController;

// Who takes the player's seat in a car. The vehicles sit below the player set-up, so the game layer
// installs the one that binds the player controller; until then entering and leaving do nothing.
class PlayerSeat {
 public:
  virtual ~PlayerSeat() = default;
  virtual void EnterInCar(CarController& car) = 0;
  virtual void ExitFromCar() = 0;
};

}  // namespace Zavrin
