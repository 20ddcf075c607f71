#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "vehicles/CarController.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

class GameController;

// Base of every component that follows the player's vehicle (input, camera, dashboard, the player
// controller itself). One Initialize call rebinds it: the override's Uninitialize runs first for the
// previous vehicle, so subscriptions never leak from car to car.
class InitializePlayer : public engine::Component {
 public:
  // Bound at start when nothing else binds the component first.
  engine::Ref<VehicleController> TargetVehicle;

  VehicleController* Vehicle() const { return vehicle_.Get(); }
  // The bound vehicle when it is a car (the motorbike counts), else null.
  CarController* Car() const { return car_.Get(); }
  // False too once the bound vehicle is gone (destroyed before anything rebound the component).
  bool IsInitialized() const { return isInitialized_ && vehicle_; }
  // The scene's game controller, or null.
  Zavrin::GameController* GameController() const;

  void OnStart() override;
  // Overrides unsubscribe from the previous vehicle first, then call this, and set themselves up
  // only when it returns true.
  virtual bool Initialize(VehicleController* vehicle);
  // Overrides tear down first (while Car is still set), then call this.
  virtual void Uninitialize();
  // Where the main camera rides while the player drives, for the component that carries the view
  // (the camera rig); null for the others.
  virtual engine::SceneObject* CameraMount() const { return nullptr; }

  static void Describe(engine::TypeBuilder<InitializePlayer>& t) {
    t.Field("TargetVehicle", &InitializePlayer::TargetVehicle);
  }

 private:
  engine::Ref<VehicleController> vehicle_;
  engine::Ref<CarController> car_;
  bool isInitialized_ = false;
};

}  // namespace Zavrin
