// The car input's light commands reach the bound car's lighting: L the headlights, Q and E the
// indicators, X the hazards, and the gamepad cross's left, right and down.
#include <gtest/gtest.h>

#include <memory>

#include "../game/PlayerRig.h"
#include "effects/CarLighting.h"
#include "effects/LightObject.h"
#include "player/CarControllerInput.h"

namespace {

using Zavrin::CarLighting;
using Zavrin::CarLightType;
using Zavrin::TurnsStates;

// Taps keys through a CarControllerInput bound to one car and reads the outcome from that car's
// CarLighting. The fixture adds the car, its lighting and three lights between BeginConstruction
// and EndConstruction, then creates the input, binds it with Initialize and runs one frame before
// a test starts. The tests also unbind the input and rebind it to a car with no lighting.
class CarInputLights : public test::PlayerRig {
 protected:
  CarInputLights() {
    ctx.runtime.BeginConstruction();
    car = AddCar("car");
    lighting = car->Owner().AddComponent<CarLighting>();
    headlight = ctx.Add<Zavrin::LightObject>("headlight", &car->Owner());
    ctx.Add<Zavrin::LightObject>("left", &car->Owner())->CarLightType = CarLightType::TurnLeft;
    ctx.Add<Zavrin::LightObject>("right", &car->Owner())->CarLightType = CarLightType::TurnRight;
    ctx.runtime.EndConstruction();
    control = ctx.Add<Zavrin::CarControllerInput>("input");
    control->Initialize(car);
    Frame();
  }

  Zavrin::CarController* car = nullptr;
  CarLighting* lighting = nullptr;
  Zavrin::LightObject* headlight = nullptr;
  Zavrin::CarControllerInput* control = nullptr;
};

TEST_F(CarInputLights, KeysSwitchTheBoundCarsLights) {
  EXPECT_EQ(control->CarLighting.Get(), lighting);
  Tap(SDL_SCANCODE_L);
  EXPECT_TRUE(lighting->MainLightsIsOn());
  EXPECT_TRUE(headlight->LightIsOn());
  struct Row {
    SDL_Scancode key;
    TurnsStates after;
  };
  // The rows share one lighting state, so their order matters: Q sets Left and a second Q clears
  // it, E sets Right, X goes straight from Right to Alarm, and a second X clears that.
  for (const Row& row : {Row{SDL_SCANCODE_Q, TurnsStates::Left}, Row{SDL_SCANCODE_Q, TurnsStates::Off},
                         Row{SDL_SCANCODE_E, TurnsStates::Right}, Row{SDL_SCANCODE_X, TurnsStates::Alarm},
                         Row{SDL_SCANCODE_X, TurnsStates::Off}}) {
    Tap(row.key);
    EXPECT_EQ(lighting->CurrentTurnsState(), row.after) << SDL_GetScancodeName(row.key);
  }
  Tap(SDL_SCANCODE_L);
  EXPECT_FALSE(headlight->LightIsOn());

  // Unbound, the keys reach nothing.
  control->Uninitialize();
  EXPECT_EQ(control->CarLighting.Get(), nullptr);
  // With the owner active, an inactive input object cannot be the reason the tap below does
  // nothing.
  control->Owner().SetActive(true);
  Tap(SDL_SCANCODE_Q);
  // The last X left the state at Off, so a Q that still got through would show as Left.
  EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Off);
}

TEST_F(CarInputLights, TheGamepadCrossWorksTheIndicatorsAndHazards) {
  control->UseBindingsFromInputManager = true;
  struct Row {
    SDL_Scancode key;  // keypad keys feed the cross axes
    TurnsStates after;
  };
  for (const Row& row :
       {Row{SDL_SCANCODE_KP_4, TurnsStates::Left}, Row{SDL_SCANCODE_KP_6, TurnsStates::Right},
        Row{SDL_SCANCODE_KP_2, TurnsStates::Alarm}, Row{SDL_SCANCODE_KP_2, TurnsStates::Off}}) {
    Tap(row.key);
    EXPECT_EQ(lighting->CurrentTurnsState(), row.after) << SDL_GetScancodeName(row.key);
  }
}

TEST_F(CarInputLights, ACarWithoutLightingTakesTheCommandsQuietly) {
  Zavrin::CarController* plain = AddCar("plain", {10, 0, 0});
  control->Uninitialize();
  control->Owner().SetActive(true);
  control->Initialize(plain);
  EXPECT_EQ(control->CarLighting.Get(), nullptr);
  for (SDL_Scancode k : {SDL_SCANCODE_L, SDL_SCANCODE_Q, SDL_SCANCODE_E, SDL_SCANCODE_X}) Tap(k);
  // The first car must not hear commands meant for the new one; Q, E and X reaching it would leave
  // Alarm.
  EXPECT_EQ(lighting->CurrentTurnsState(), TurnsStates::Off);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
