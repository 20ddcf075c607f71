#include "game/PlayerController.h"

#include "effects/VehicleSFX.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "foundation/ActionExtentions.h"
#include "foundation/B.h"
#include "foundation/GameSettings.h"
#include "game/ParkedCarControl.h"

namespace Zavrin {

PlayerController* PlayerController::GetOrCreatePlayerController() {
  if (!_Instance) CreatePlayerController();
  return _Instance.Get();
}

PlayerController* PlayerController::CreatePlayerController() {
  const Zavrin::ResourcesSettings* resources = B::ResourcesSettings();
  const engine::Template* prefab = nullptr;
  if (resources) {
    if (GameSettings::IsMobilePlatform()) prefab = resources->PlayerControllerPrefab_ForMobile.Get();
    // Without a touch variant a phone still gets a player: the keys and a gamepad drive it.
    if (!prefab) prefab = resources->PlayerControllerPrefab.Get();
  }
  if (!prefab) {
    engine::log::ErrorText("PlayerController: no player controller template in the resources settings");
    return nullptr;
  }
  engine::SceneObject* made = engine::Instantiate(*prefab);
  PlayerController* controller = made ? made->GetComponent<PlayerController>() : nullptr;
  if (!controller) {
    engine::log::ErrorText("PlayerController: the player controller template has no PlayerController");
    return nullptr;
  }
  // Its OnCreate has run unless the template's root is switched off.
  _Instance = controller;
  return controller;
}

void PlayerController::OnCreate() { _Instance = this; }

void PlayerController::OnStart() { InitializePlayer::OnStart(); }

void PlayerController::OnDestroy() {
  // The vehicle can outlive its player, so the mark is taken off here.
  if (VehicleController* vehicle = Vehicle()) vehicle->IsPlayerVehicle = false;
}

bool PlayerController::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) {
    GetRuntime().Destroy(&Owner());
    return false;
  }
  for (const auto& entry : InitializeObjects) {
    if (InitializePlayer* component = entry.Get()) component->Initialize(vehicle);
  }
  vehicle->IsPlayerVehicle = true;
  if (CarController* car = Car(); car && NeedAddAudiolistinerToCar) {
    if (Zavrin::VehicleSFX* sfx = car->VehicleSFX()) sfx->AddStudioListiner();
  }
  return true;
}

void PlayerController::Uninitialize() {
  if (CarController* car = Car()) {
    if (NeedAddAudiolistinerToCar) {
      if (Zavrin::VehicleSFX* sfx = car->VehicleSFX()) sfx->RemoveStudioListiner();
    }
    car->StopEngine();
  }
  if (VehicleController* vehicle = Vehicle()) vehicle->IsPlayerVehicle = false;
  InitializePlayer::Uninitialize();
  for (const auto& entry : InitializeObjects) {
    if (InitializePlayer* component = entry.Get()) component->Uninitialize();
  }
}

void PlayerController::EnterInCar(CarController* car) {
  Initialize(car);
  canExitFromCar_ = true;
}

void PlayerController::ExitFromCar() {
  if (!canExitFromCar_) return;
  // Without a character to take over, leaving would strand the player with no view and no controls.
  if (OnExitAction.Empty()) {
    engine::log::InfoText("PlayerController: nobody on foot to take over; the player stays in the car");
    return;
  }
  CarController* car = Car();
  Uninitialize();
  // Left with nobody at the wheel it would roll on: it brakes to a stop and stands on its hand brake.
  if (car) ParkedCarControl::Park(*car);
  ActionExtentions::SafeInvoke(OnExitAction, car);
}

void PlayerController::SetWorldPos(const engine::SceneObject& target) {
  Owner().SetPositionAndRotation(target.Position(), target.Rotation());
}

}  // namespace Zavrin
