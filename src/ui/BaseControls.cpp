/*
 * Connects a scheme's pedal, hand brake and boost buttons to the player's input, so that the
 * derived schemes share one set of bindings. A null button is skipped, which lets a layout leave
 * one out. Handlers are added and not removed here, so binding the same buttons twice would run
 * each handler twice.
 */
#include "ui/BaseControls.h"

namespace Zavrin::UI {

void BaseControls::BindPedals(ButtonCustom* acceleration, ButtonCustom* brakeReverse, ButtonCustom* handBrake,
                              ButtonCustom* boost) {
  // Pedals follow the press; hand brake and boost follow the finger over them, so sliding onto or
  // off them switches them.
  if (acceleration) {
    // The input is looked up when the event fires, not when it is bound; if it is gone by then,
    // the press does nothing.
    acceleration->OnPointerDownAction.Add([this] {
      if (UserInput()) UserInput()->SetAcceleration(1);
    });
    acceleration->OnPointerUpAction.Add([this] {
      if (UserInput()) UserInput()->SetAcceleration(0);
    });
  }
  if (brakeReverse) {
    brakeReverse->OnPointerDownAction.Add([this] {
      if (UserInput()) UserInput()->SetBrakeReverse(1);
    });
    brakeReverse->OnPointerUpAction.Add([this] {
      if (UserInput()) UserInput()->SetBrakeReverse(0);
    });
  }
  if (handBrake) {
    handBrake->OnPointerEnterAction.Add([this] {
      if (UserInput()) UserInput()->SetHandBrake(true);
    });
    handBrake->OnPointerExitAction.Add([this] {
      if (UserInput()) UserInput()->SetHandBrake(false);
    });
  }
  if (boost) {
    boost->OnPointerEnterAction.Add([this] {
      if (UserInput()) UserInput()->SetBoost(true);
    });
    boost->OnPointerExitAction.Add([this] {
      if (UserInput()) UserInput()->SetBoost(false);
    });
  }
}

}  // namespace Zavrin::UI
