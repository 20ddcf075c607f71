#pragma once
#include <vector>

#include "effects/CarLightType.h"
#include "effects/LightObject.h"
#include "effects/TurnsStates.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "vehicles/CarController.h"
#include "vehicles/IVehicleLighting.h"

namespace Zavrin {

// The lamps of a car: headlights on the player's toggle, brake lights on the brake, reversing
// lights on reverse gear, indicators and hazard lights blinking. Every command also goes to
// AdditionalLighting, the lighting of a coupled trailer.
class CarLighting : public engine::Component, public IVehicleLighting {
 public:
  float TurnsSwitchHalfRepeatTime = 0.5f;  // on time and off time of one blink, s
  std::vector<engine::Ref<LightObject>> MainLights;
  std::vector<engine::Ref<LightObject>> LeftTurnLights;
  std::vector<engine::Ref<LightObject>> RightTurnLights;
  std::vector<engine::Ref<LightObject>> BrakeLights;
  std::vector<engine::Ref<LightObject>> ReverseLights;

  // Raised after every light command with the group and its new state.
  engine::Event<Zavrin::CarLightType, bool> OnSetActiveLight;

  CarController* Car() const;
  void SetCar(CarController* car);
  CarLighting* AdditionalLighting() const { return additionalLighting_.Get(); }
  // Refused (logged) when the chain from `lighting` leads back here: commands would go round forever.
  void SetAdditionalLighting(IVehicleLighting* lighting) override;

  bool InBrake() const { return inBrake_; }
  bool MainLightsIsOn() const { return mainLightsIsOn_; }
  TurnsStates CurrentTurnsState() const { return currentTurnsState_; }
  const std::vector<engine::Ref<LightObject>>& ActiveTurns() const { return activeTurns_; }

  void OnStart() override;
  void PerFrame() override;
  void OnDestroy() override;

  void OnChangeGear(int gear);
  void SwithOffAllLights() override;
  void SetLights(Zavrin::CarLightType type, bool value);
  void SwitchMainLights();
  void SetActiveMainLights(bool value);
  void SetActiveBrake(bool value);
  void SetActiveReverse(bool value);
  void TurnsEnable(TurnsStates state);

  static void Describe(engine::TypeBuilder<CarLighting>& t) {
    t.Field("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime)
        .Field("MainLights", &CarLighting::MainLights)
        .Field("LeftTurnLights", &CarLighting::LeftTurnLights)
        .Field("RightTurnLights", &CarLighting::RightTurnLights)
        .Field("BrakeLights", &CarLighting::BrakeLights)
        .Field("ReverseLights", &CarLighting::ReverseLights);
  }

 private:
  static void SwitchGroup(std::vector<engine::Ref<LightObject>>& group, bool value);
  void TurnsDisable();
  void TurnsEnableHere(TurnsStates state);
  engine::Task DoTurnsEnable(TurnsStates state);

  engine::Ref<CarController> car_;
  bool inBrake_ = false;
  bool mainLightsIsOn_ = false;
  engine::TaskHandle turnsTask_;
  std::vector<engine::Ref<LightObject>> activeTurns_;
  TurnsStates currentTurnsState_ = TurnsStates::Off;
  engine::Ref<CarLighting> additionalLighting_;
};

}  // namespace Zavrin
