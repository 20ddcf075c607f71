#pragma once
#include <vector>

#include "damage/DamageableObject.h"
#include "engine/core/Event.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/ICarControl.h"
#include "vehicles/PlayerSeat.h"
#include "vehicles/SteerConfig.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

class TrailerController;

// The driveable car: a vehicle with an engine (RPM, rev limiter, torque curve, turbo, boost,
// traction control, start and stop), a gearbox (automatic or manual), steering with drift help, and
// brakes with a launch hold and ABS. It reads its CarControl every physics step.
class CarController : public VehicleController {
 public:
  bool DamageIsCar() const override { return true; }
  engine::LayerMask TrailerConnectorMask;                     // layers of trailer couplings
  engine::Ref<engine::SceneObject> TrailerConnectorPosition;  // the car's hitch point
  float SteerWheelMaxAngle = 0;                               // visual steering wheel at full lock
  engine::Ref<engine::SceneObject> SteerWheel;                // optional visual steering wheel
  float SteerWheelStartXAngle = 0;                            // its tilt at set-up, degrees
  engine::Event<> OnConnectTrailer;                           // a trailer was coupled or uncoupled

  bool CanConnectTrailer() const { return canConnectTrailer_; }
  // Typed by the trailer hitch; read them where TrailerController is known.
  const engine::Ref<TrailerController>& ConnectedTrailer() const { return connectedTrailer_; }
  const engine::Ref<TrailerController>& NearestTrailer() const { return nearestTrailer_; }

  ICarControl* CarControl() const;
  void SetCarControl(ICarControl* control) { carControl_ = control; }
  bool BlockControl() const { return blockControl_; }  // the controls read as released

  bool StartEngineInAwake = false;
  float StartEngineDellay = 0.5f;  // seconds an engine start takes
  EngineConfig Engine;
  engine::Ref<DamageableObject> EngineDamageableObject;  // optional: its health is the engine's
  engine::Event<float> OnStartEngineAction;              // carries the start duration
  engine::Event<> OnStopEngineAction;

  bool EngineIsOn() const { return engineIsOn_; }
  float EngineRPM() const { return engineRPM_; }
  float TargetRPM() const { return targetRPM_; }
  float EngineLoad() const { return engineLoad_; }  // -1..1, how hard the engine pulls
  engine::Event<> BackFireAction;

  float MaxMotorTorque = 0;  // Engine.MaxMotorTorque per drive wheel
  float CutOffTimer = 0;     // time left in the limiter's cut
  bool InCutOff = false;

  float CurrentAcceleration() const { return currentAcceleration_; }
  float CurrentTurbo() const { return currentTurbo_; }
  float CurrentBrake() const { return currentBrake_; }
  float BoostAmount() const { return boostAmount_; }  // seconds of boost left
  bool InBoost() const { return inBoost_; }
  float TCSMultiplayer() const { return tcsMultiplayer_; }
  engine::TaskHandle StartEngineCoroutine;  // the running engine start, if any

  SteerConfig Steer;
  float PrevSteerAngle = 0;
  float CurrentSteerAngle = 0;
  float WheelMaxSteerAngle = 0;  // largest |SteerPercent| of the steering wheels
  std::vector<engine::Ref<Wheel>> SteeringWheels;
  bool ABSIsActive() const { return absIsActive_; }

  GearboxConfig Gearbox;
  // After the driver's own shift an automatic box keeps that gear this long before it chooses again.
  static constexpr float kManualShiftHoldTime = 3;
  // The player's choice of gears, set while the car is the player's: true shifts only on the
  // player's commands, whatever the designer's gearbox.
  bool PlayerManualGearbox = false;
  float ManualShiftHoldTimer = 0;         // time left before the automatic box may undo a driver's shift
  engine::Event<int> OnChangeGearAction;  // carries the new gear
  float ChangeGearTimer = 0;              // time left in a gear change
  std::vector<float> AllGearsRatio;       // total ratios by gear + 1: reverse, neutral, 1st ...
  std::vector<engine::Ref<Wheel>> DriveWheels;

  float MaxRPM() const { return Engine.MaxRPM; }
  float MinRPM() const { return Engine.MinRPM; }
  float EngineHealth() const;
  float CurrentMotorTorque() const;  // torque factor of this step
  bool InHandBrake() const;
  int CurrentGear() const { return _CurrentGear; }
  // Raises OnChangeGearAction when the gear changes; kept within reverse .. top gear.
  void SetCurrentGear(int gear);
  int CurrentGearIndex() const { return _CurrentGear + 1; }
  bool InChangeGear() const { return ChangeGearTimer > 0; }
  // The box shifts by itself: the designer's automatic, unless the player chose manual gears.
  bool AutomaticShifting() const { return Gearbox.AutomaticGearBox && !PlayerManualGearbox; }

  void StartEngine();
  void StopEngine();
  // The player gets into this car / out of the car they drive, through the installed seat.
  void EnterInCar();
  void ExitFromCar();
  // Installed by the game layer at start-up; null switches entering and leaving off.
  static void SetPlayerSeat(PlayerSeat* seat) { playerSeat_ = seat; }
  static PlayerSeat* GetPlayerSeat() { return playerSeat_; }
  // Raises BackFireAction with the given chance (the engine's own when left out).
  void PlayBackfireWithProbability();
  void PlayBackfireWithProbability(float probability);
  void NextGear();
  void PrevGear();

  void OnCreate() override;
  void PerPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void ResetVehicle() override;
  virtual void TryConnectDisconnectTrailer();

  // Set-up and the parts of the physics step, in the order the car runs them.
  void AwakeTransmition();
  void AwakeEngine();
  void AwakeSteering();
  void FixedUpdateEngine();
  void FixedUpdateTransmition();
  // Up- and downshifts by RPM, neutral at a standstill and reverse from neutral.
  void AutomaticGearChoice();
  void FixedUpdateBrakeLogic();
  void FixedUpdateSteering();
  void UpdateSteerWheel();

  static void Describe(engine::TypeBuilder<CarController>& t) {
    t.Field("TrailerConnectorMask", &CarController::TrailerConnectorMask)
        .Field("TrailerConnectorPosition", &CarController::TrailerConnectorPosition)
        .Field("SteerWheelMaxAngle", &CarController::SteerWheelMaxAngle)
        .Field("SteerWheel", &CarController::SteerWheel)
        .Field("StartEngineInAwake", &CarController::StartEngineInAwake)
        .Field("StartEngineDellay", &CarController::StartEngineDellay)
        .Field("Engine", &CarController::Engine)
        .Field("EngineDamageableObject", &CarController::EngineDamageableObject)
        .Field("Steer", &CarController::Steer)
        .Field("Gearbox", &CarController::Gearbox);
  }

 protected:
  // The steering input, -1..1 positive to the right; 0 without controls or while they are blocked.
  float HorizontalControl() const;
  void SetBlockControl(bool block) { blockControl_ = block; }
  void HelpAngularVelocity();
  // A coupled trailer destroyed under the hitch is let go of.
  void CheckConnectedTrailer();
  bool StartTaskRunning() const;
  float GearRatio(int gear) const;  // 0 for a gear the table does not have
  int TopGear() const;
  engine::Task StartEngineTask();

  int _CurrentGear = 0;
  bool engineIsOn_ = false;
  float engineRPM_ = 0;
  float targetRPM_ = 0;
  float engineLoad_ = 0;
  float currentAcceleration_ = 0;
  float currentTurbo_ = 0;
  float currentBrake_ = 0;
  float boostAmount_ = 0;
  bool inBoost_ = false;
  float tcsMultiplayer_ = 1;
  bool absIsActive_ = false;
  bool blockControl_ = false;
  bool shiftingByItself_ = false;  // the automatic logic's own NextGear/PrevGear calls

 private:
  static inline PlayerSeat* playerSeat_ = nullptr;
  engine::Ref<ICarControl> carControl_;
  // The control is read several times a step; its cross-cast is kept for the id it was made for.
  mutable engine::ObjectId castControlId_;
  mutable ICarControl* castControl_ = nullptr;
  bool canConnectTrailer_ = false;
  engine::Ref<TrailerController> connectedTrailer_;
  engine::Ref<TrailerController> nearestTrailer_;
};

}  // namespace Zavrin
