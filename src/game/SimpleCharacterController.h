#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "game/CharacterInput.h"
#include "game/PlayerController.h"

namespace Zavrin {

// The player on foot: walks on the capsule mover, turns with the look input and pitches the camera
// on its head, gets into the car it faces, and comes back beside the car it leaves, on the driver's
// side.
class SimpleCharacterController : public engine::Component {
 public:
  static constexpr float kEnterReach = 2;              // metres from the camera to the car's body
  static constexpr float kMaxPitch = 45;               // degrees up or down
  engine::Ref<engine::Camera> Camera;                  // found or made at start when empty
  engine::Ref<engine::SceneObject> CameraParent;       // the head: the camera's parent on foot
  engine::Ref<engine::SceneObject> CameraParentInCar;  // taken from the player's camera rig when empty
  engine::Ref<CharacterInput> Input;
  float MaxSpeed = 5;                                            // m/s at full stick
  engine::Ref<PlayerController> PlayerControllerForCar;          // obtained on first entry when empty
  engine::Ref<engine::CharacterController> CharacterController;  // looked up at start
  float CameraVerticlaAngle = 0;                                 // current pitch, degrees
  // The camera's near plane while it is on the head. The eyes come within 17 cm of a wall (capsule
  // radius less their lead), so the chase camera's 1 m would cut away whatever is close; 10 cm
  // still leaves the 24-bit depth buffer centimetres apart at a few hundred metres.
  float NearClipOnFoot = 0.1f;

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void PerFrame() override;

  void TryEnterCar();
  void OnExitFromCar(CarController* car);

  static void Describe(engine::TypeBuilder<SimpleCharacterController>& t) {
    t.Field("Camera", &SimpleCharacterController::Camera)
        .Field("CameraParent", &SimpleCharacterController::CameraParent)
        .Field("CameraParentInCar", &SimpleCharacterController::CameraParentInCar)
        .Field("Input", &SimpleCharacterController::Input)
        .Field("MaxSpeed", &SimpleCharacterController::MaxSpeed)
        .Field("PlayerControllerForCar", &SimpleCharacterController::PlayerControllerForCar)
        .Field("NearClipOnFoot", &SimpleCharacterController::NearClipOnFoot);
  }

 private:
  void FindOrCreateCamera();
  void MountCamera(engine::SceneObject* parent);
  // Onto the head with the near plane for eyes; the car's rig gets back the plane it had.
  void MountCameraOnHead();
  void HandCameraToCar();

  engine::Ref<CharacterInput> subscribedInput_;
  engine::Ref<PlayerController> subscribedPlayer_;
  float nearClipInCar_ = -1;  // the camera's near plane before it came onto the head; -1: not on it
};

}  // namespace Zavrin
