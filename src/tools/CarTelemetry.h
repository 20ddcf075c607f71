#pragma once
// Writes the player car's state after every physics step as one CSV line, for tuning and for tests
// that read what the car did: time, position, speed, RPM, gear, the driver's six values and each
// wheel's slips and surface. It writes in the runtime's after-step phase, so a line shows what its
// step did however early the writer was added. Follows whichever car is the player's (the first car
// of the scene while none is marked), so a car change mid-run keeps the file going.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RuntimeSystem.h"

namespace engine {
class Runtime;
}

namespace Zavrin {

class CarController;

class CarTelemetry : public engine::RuntimeSystem {
 public:
  static constexpr int kWheelColumns = 4;  // cars have four wheels; a bike leaves two empty

  explicit CarTelemetry(engine::Runtime& runtime) : runtime_(runtime) {}
  ~CarTelemetry() override;
  CarTelemetry(const CarTelemetry&) = delete;
  CarTelemetry& operator=(const CarTelemetry&) = delete;

  // Opens (truncates) the file and writes the header. False with the reason when it cannot be written.
  bool Open(const std::string& path, std::string& error);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  long Rows() const { return rows_; }

  static std::string Header();

  void AfterPhysicsStep(float step) override;

 private:
  CarController* PlayerCar();

  static constexpr int kSearchInterval = 50;

  engine::Runtime& runtime_;
  std::FILE* file_ = nullptr;
  engine::Ref<CarController> car_;
  std::vector<CarController*> cars_;  // kept: searching reuses its storage
  int stepsSinceSearch_ = 0;
  bool followingPlayer_ = false;
  long rows_ = 0;
};

}  // namespace Zavrin
