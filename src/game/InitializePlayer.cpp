/*
 * Keeps a vehicle binding and the active state of the owning object in step: Initialize switches
 * the object on, Uninitialize switches it off, and a component still unbound at start binds
 * TargetVehicle or goes inactive.
 */
#include "game/InitializePlayer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/GameController.h"

namespace Zavrin {

GameController* InitializePlayer::GameController() const { return Zavrin::GameController::Instance(); }

void InitializePlayer::OnStart() {
  if (isInitialized_) return;
  if (TargetVehicle) {
    Initialize(TargetVehicle.Get());
  } else {
    Owner().SetActive(false);
  }
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
  if (isInitialized_) Uninitialize();
  Owner().SetActive(true);
  vehicle_ = vehicle;
  // Null for a vehicle that is not a car; the binding still counts as initialized.
  car_ = dynamic_cast<CarController*>(vehicle_.Get());
  isInitialized_ = static_cast<bool>(vehicle_);
  if (!isInitialized_) engine::log::Error("Error initialize player: Car is null");
  return isInitialized_;
}

void InitializePlayer::Uninitialize() {
  vehicle_ = nullptr;
  car_ = nullptr;
  isInitialized_ = false;
  Owner().SetActive(false);
}

}  // namespace Zavrin
