#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/InitializePlayer.h"

namespace Zavrin {

// Root of the player-controller template: binds its player components (input, camera, dashboard)
// to one vehicle at once, marks it as the player's and moves the audio listener onto it.
class PlayerController : public InitializePlayer {
 public:
  std::vector<engine::Ref<InitializePlayer>> InitializeObjects;
  bool NeedAddAudiolistinerToCar = true;

  // The most recently created controller, or null.
  static PlayerController* Instance() { return _Instance.Get(); }
  // Set by EnterInCar and never cleared.
  bool CanExitFromCar() const { return canExitFromCar_; }
  engine::Event<CarController*> OnExitAction;  // after leaving a car, with the car left

  // The live controller, or a new one from the settings' template (touch or desktop variant).
  static PlayerController* GetOrCreatePlayerController();
  // A new instance of the template for this platform, or null (logged) when there is none.
  static PlayerController* CreatePlayerController();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  bool Initialize(VehicleController* vehicle) override;
  void Uninitialize() override;

  void EnterInCar(CarController* car);
  void ExitFromCar();
  void SetWorldPos(const engine::SceneObject& target);

  static void Describe(engine::TypeBuilder<PlayerController>& t) {
    t.Field("InitializeObjects", &PlayerController::InitializeObjects)
        .Field("NeedAddAudiolistinerToCar", &PlayerController::NeedAddAudiolistinerToCar);
  }

 private:
  static inline engine::Ref<PlayerController> _Instance;
  bool canExitFromCar_ = false;
};

}  // namespace Zavrin
