/*
 * Turns the state of one followed car into a CSV row per physics step. Open writes the header and
 * restarts the row count, AfterPhysicsStep gets the car from PlayerCar and appends a row, and
 * Close ends the file. A step without an open file or an active car writes nothing. The fields
 * printed in AfterPhysicsStep must keep the order of the names in Header, because nothing else
 * ties the two together.
 */
#include "tools/CarTelemetry.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "ground/GroundType.h"
#include "vehicles/CarController.h"
#include "vehicles/ICarControl.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

namespace {

const char* SurfaceName(const Wheel& wheel) {
  // A grounded wheel without a config reads "Default", so "Air" stands for no contact alone.
  if (!wheel.IsGrounded()) return "Air";
  const GroundConfig* config = wheel.CurrentGroundConfig();
  return config ? engine::EnumToName(config->GroundType, "Default") : "Default";
}

// fmt prints NaN and infinity as words, which would break a numeric column, so they become 0.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

CarTelemetry::~CarTelemetry() { Close(); }

std::string CarTelemetry::Header() {
  std::string header =
      "time,x,y,z,speed,rpm,gear,throttle,brake,steer,handbrake,boost,steer_angle,velocity_angle";
  // Three columns a wheel follow the fourteen of the car: 14 + 4 x 3 = 26 fields, which the rows
  // must match.
  for (int i = 0; i < kWheelColumns; ++i)
    header += fmt::format(",w{0}_forward_slip,w{0}_sideways_slip,w{0}_surface", i);
  return header;
}

bool CarTelemetry::Open(const std::string& path, std::string& error) {
  // Allows a second Open: the earlier file is closed first instead of leaking.
  Close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = fmt::format("cannot write \"{}\": {}", path, std::strerror(errno));
    return false;
  }
  // A large buffer: a line per physics step must not mean a write per step.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  fmt::print(file_, "{}\n", Header());
  rows_ = 0;
  return true;
}

void CarTelemetry::Close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
}

CarController* CarTelemetry::PlayerCar() {
  CarController* car = car_.Get();
  if (car && car->IsActiveAndEnabled()) {
    if (car->IsPlayerVehicle) {
      followingPlayer_ = true;
      return car;
    }
    // Following a stand-in: look for the player's car now and then, not every step. A car that stopped
    // being the player's (the player took another) is left at once.
    if (!followingPlayer_ && ++stepsSinceSearch_ < kSearchInterval) return car;
  }
  followingPlayer_ = false;
  stepsSinceSearch_ = 0;
  cars_.clear();
  runtime_.FindObjectsOfType(cars_);
  CarController* first = nullptr;
  for (CarController* c : cars_) {
    if (!c->IsActiveAndEnabled()) continue;
    if (c->IsPlayerVehicle) {
      first = c;
      break;
    }
    if (!first) first = c;
  }
  car_ = first;
  followingPlayer_ = first && first->IsPlayerVehicle;
  return first;
}

void CarTelemetry::AfterPhysicsStep(float) {
  if (!file_) return;
  CarController* car = PlayerCar();
  if (!car) return;
  const engine::Vector3 p = car->Owner().Position();
  const ICarControl* control = car->CarControl();
  fmt::print(file_, "{:.3f},{:.3f},{:.3f},{:.3f},{:.3f},{:.0f},{},{:.3f},{:.3f},{:.3f},{},{},{:.3f},{:.3f}",
             engine::Time::FixedTime(), p.x, p.y, p.z, Finite(car->SpeedInHour()), Finite(car->EngineRPM()),
             car->CurrentGear(), control ? Finite(control->Acceleration()) : 0.0f,
             control ? Finite(control->BrakeReverse()) : 0.0f, control ? Finite(control->Horizontal()) : 0.0f,
             control && control->HandBrake() ? 1 : 0, control && control->Boost() ? 1 : 0,
             Finite(car->CurrentSteerAngle), Finite(car->VelocityAngle()));
  for (int i = 0; i < kWheelColumns; ++i) {
    // A missing wheel leaves three empty fields, so the row keeps its width; wheels past the
    // fourth are not written.
    const Wheel* wheel = i < static_cast<int>(car->Wheels.size()) ? car->Wheels[i].Get() : nullptr;
    if (wheel)
      fmt::print(file_, ",{:.4f},{:.4f},{}", Finite(wheel->Hit.forwardSlip), Finite(wheel->Hit.sidewaysSlip),
                 SurfaceName(*wheel));
    else
      std::fputs(",,,", file_);
  }
  std::fputc('\n', file_);
  ++rows_;
}

}  // namespace Zavrin
