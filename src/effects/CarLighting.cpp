/*
 * Sorts a car's child lamps into groups and switches each group as a whole, on gear changes, on
 * the brake pedal or on direct calls. Start-up fills the groups before it subscribes to the car,
 * since a gear change switches the reverse group at once. Main, brake and reverse commands switch
 * the own lamps, raise the event and then pass to the linked lighting, so a chain of vehicles
 * lights up together. Indicators are blinked by one task per car, which is stopped before another
 * state takes over.
 */
#include "effects/CarLighting.h"

#include "engine/core/Log.h"
#include "foundation/ActionExtentions.h"
#include "vehicles/CarController.h"

namespace Zavrin {

void CarLighting::OnStart() {
  std::vector<LightObject*> lamps;
  GetComponentsInChildren(lamps);
  for (LightObject* lamp : lamps) {
    switch (lamp->CarLightType) {
      case CarLightType::Main:
        MainLights.emplace_back(lamp);
        break;
      case CarLightType::Brake:
        BrakeLights.emplace_back(lamp);
        break;
      case CarLightType::TurnLeft:
        LeftTurnLights.emplace_back(lamp);
        break;
      case CarLightType::TurnRight:
        RightTurnLights.emplace_back(lamp);
        break;
      case CarLightType::Reverse:
        ReverseLights.emplace_back(lamp);
        break;
      case CarLightType::Alarm:
        break;  // hazards blink the indicators; such a lamp joins no group
    }
  }
  // The hazard task's list of both sides, grown once here.
  activeTurns_.reserve(LeftTurnLights.size() + RightTurnLights.size());
  // Without a CarController this passes null: nothing is subscribed and the brake counts as
  // released.
  SetCar(GetComponent<CarController>());
  for (auto* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
    for (auto& lamp : *group)
      if (LightObject* l = lamp.Get()) l->TryInitSoftSwitch();
}

// Takes the handler off the car's event, which could otherwise call into a destroyed object.
void CarLighting::OnDestroy() { SetCar(nullptr); }

CarController* CarLighting::Car() const { return car_.Get(); }

// The old car's handler goes first, and the reverse lamps are put out by hand because that car can
// no longer report leaving reverse. The new car's gear is not read here; its reverse lamps follow
// from the next gear change.
void CarLighting::SetCar(CarController* car) {
  if (CarController* old = car_.Get()) {
    old->OnChangeGearAction.Remove(this, &CarLighting::OnChangeGear);
    SetActiveReverse(false);
  }
  car_ = car;
  if (car) car->OnChangeGearAction.Add(this, &CarLighting::OnChangeGear);
}

void CarLighting::SetAdditionalLighting(IVehicleLighting* next) {
  auto* lighting = dynamic_cast<CarLighting*>(next);
  // Walks the proposed chain looking for this car. If A already links to B, giving A to B meets B
  // at the second link and is refused, leaving the old link in place. A ring would make the
  // passed-on commands run without end. Null, or lighting of another type, clears the link.
  for (CarLighting* l = lighting; l; l = l->AdditionalLighting()) {
    if (l == this) {
      engine::log::Error("[{}] CarLighting: the additional lighting leads back to this car", Owner().Name());
      return;
    }
  }
  additionalLighting_ = lighting;
}

// Negative gears are reverse; 0 and above put the lamps out.
void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

void CarLighting::PerFrame() {
  const CarController* car = car_.Get();
  const bool requested = car && car->CurrentBrake() > 0;
  // inBrake_ follows the pedal, not the lamps: brake lamps put out by another call while braking
  // stay out until the pedal is released and pressed again.
  if (requested == inBrake_) return;  // lamps change only when the pedal does
  inBrake_ = requested;
  SetActiveBrake(requested);
}

void CarLighting::SwitchGroup(std::vector<engine::Ref<LightObject>>& group, bool value) {
  // References that no longer resolve are skipped, so a group may outlive its lamps.
  for (auto& lamp : group)
    if (LightObject* l = lamp.Get()) l->Switch(value, false);
}

void CarLighting::SetActiveMainLights(bool value) {
  SwitchGroup(MainLights, value);
  ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Main, value);
  if (CarLighting* next = AdditionalLighting()) next->SetActiveMainLights(value);
}

void CarLighting::SetActiveBrake(bool value) {
  SwitchGroup(BrakeLights, value);
  ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Brake, value);
  if (CarLighting* next = AdditionalLighting()) next->SetActiveBrake(value);
}

void CarLighting::SetActiveReverse(bool value) {
  SwitchGroup(ReverseLights, value);
  ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Reverse, value);
  if (CarLighting* next = AdditionalLighting()) next->SetActiveReverse(value);
}

void CarLighting::SwitchMainLights() {
  // A car without main lamps of its own ignores the toggle and passes nothing to its linked
  // lighting.
  if (MainLights.empty()) return;
  mainLightsIsOn_ = !mainLightsIsOn_;
  // The linked lighting receives this car's new state and doesn't flip its own.
  SetActiveMainLights(mainLightsIsOn_);
}

// Leaves the headlight toggle as it was: the next toggle flips the remembered state.
void CarLighting::SwithOffAllLights() {
  SetActiveMainLights(false);
  SetActiveBrake(false);
  SetActiveReverse(false);
  TurnsEnable(TurnsStates::Off);
}

void CarLighting::SetLights(Zavrin::CarLightType type, bool value) {
  switch (type) {
    case CarLightType::Main:
      SetActiveMainLights(value);
      break;
    case CarLightType::Brake:
      SetActiveBrake(value);
      break;
    case CarLightType::Reverse:
      SetActiveReverse(value);
      break;
    case CarLightType::TurnLeft:
      // False means Off whichever side is blinking. True goes through the toggle in
      // TurnsEnableHere, so repeating it turns the indicator off again.
      TurnsEnable(value ? TurnsStates::Left : TurnsStates::Off);
      break;
    case CarLightType::TurnRight:
      TurnsEnable(value ? TurnsStates::Right : TurnsStates::Off);
      break;
    case CarLightType::Alarm:
      TurnsEnable(value ? TurnsStates::Alarm : TurnsStates::Off);
      break;
  }
}

void CarLighting::TurnsEnable(TurnsStates state) {
  // Each lighting in the chain judges the request against its own current state.
  for (CarLighting* l = this; l; l = l->AdditionalLighting()) l->TurnsEnableHere(state);
}

// The task is stopped first, or it would light the lamps again; it may have been stopped in its
// lit half, hence the switch-off. currentTurnsState_ stays as it was, because TurnsEnableHere
// still has to compare with it.
void CarLighting::TurnsDisable() {
  if (turnsTask_) StopTask(turnsTask_);
  turnsTask_ = {};
  SwitchGroup(activeTurns_, false);
}

void CarLighting::TurnsEnableHere(TurnsStates state) {
  TurnsDisable();
  if (state == currentTurnsState_) {
    // Asking for what is already on turns it off.
    switch (state) {
      case TurnsStates::Left:
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
        break;
      case TurnsStates::Right:
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
        break;
      case TurnsStates::Alarm:
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Alarm, false);
        break;
      case TurnsStates::Off:
        break;
    }
    currentTurnsState_ = TurnsStates::Off;
    return;
  }
  // Reached only on a change, such as Alarm to Left: the old lamps are already out, and Left
  // starts with a fresh task.
  currentTurnsState_ = state;
  if (state != TurnsStates::Off) turnsTask_ = StartTask(DoTurnsEnable(state));
}

engine::Task CarLighting::DoTurnsEnable(TurnsStates state) {
  // Safe to empty, since TurnsDisable has already put out the lamps of the previous state; the
  // reserved capacity is kept.
  activeTurns_.clear();
  if (state == TurnsStates::Left) {
    activeTurns_.insert(activeTurns_.end(), LeftTurnLights.begin(), LeftTurnLights.end());
    ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
  } else if (state == TurnsStates::Right) {
    activeTurns_.insert(activeTurns_.end(), RightTurnLights.begin(), RightTurnLights.end());
    ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
  } else {
    activeTurns_.insert(activeTurns_.end(), LeftTurnLights.begin(), LeftTurnLights.end());
    activeTurns_.insert(activeTurns_.end(), RightTurnLights.begin(), RightTurnLights.end());
    ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Alarm, true);
  }
  // Runs until TurnsDisable or the engine stops the task. The lamps light at once, and a full
  // blink takes twice the half time: 0.4 s would give 0.8 s. The event above was raised once for
  // the whole run, not per blink.
  while (true) {
    SwitchGroup(activeTurns_, true);
    co_await engine::WaitForSeconds{TurnsSwitchHalfRepeatTime};
    SwitchGroup(activeTurns_, false);
    co_await engine::WaitForSeconds{TurnsSwitchHalfRepeatTime};
  }
}

}  // namespace Zavrin
