/*
 * Binds the shared pedals, then makes the two steering buttons write full left, full right or
 * centre straight into the input, without smoothing.
 */
#include "ui/ButtonControls.h"

namespace Zavrin::UI {

void ButtonControls::Init(CarControllerInput* userInput) {
  BaseControls::Init(userInput);
  BindPedals(AccelerationBtn.Get(), BrakeReverseBtn.Get(), HandBrakeBtn.Get(), BoostBtn.Get());
  auto steer = [this](float value) {
    if (UserInput()) UserInput()->TargetHorizontal = value;
  };
  if (LeftSteerBtn) {
    // The helper is captured by copy because it is a local of Init and the handlers run later.
    LeftSteerBtn->OnPointerEnterAction.Add([steer] { steer(-1); });
    LeftSteerBtn->OnPointerExitAction.Add([steer] { steer(0); });
  }
  if (RightSteerBtn) {
    RightSteerBtn->OnPointerEnterAction.Add([steer] { steer(1); });
    RightSteerBtn->OnPointerExitAction.Add([steer] { steer(0); });
  }
}

}  // namespace Zavrin::UI
