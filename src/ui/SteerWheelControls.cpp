/*
 * Hands the pedal buttons to the base controls and the input to the wheel, then copies the wheel's
 * steering into that input each frame.
 */
#include "ui/SteerWheelControls.h"

namespace Zavrin::UI {

void SteerWheelControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  BindPedals(AccelerationBtn.Get(), BrakeReverseBtn.Get(), HandBrakeBtn.Get(), BoostBtn.Get());
  if (SteerWheelUI) SteerWheelUI->Init(userInput);
}

void SteerWheelControls::PerFrame() {
  if (UserInput() && SteerWheelUI) UserInput()->TargetHorizontal = SteerWheelUI->HorizontalControl();
}

}  // namespace Zavrin::UI
