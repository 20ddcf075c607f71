/*
 * Declares a touch scheme that steers and drives by buttons alone. The button references are
 * registered by name in Describe, and Init reads them, so they have to be set before it runs.
 */
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "ui/BaseControls.h"
#include "ui/ButtonCustom.h"

namespace Zavrin::UI {

// Push buttons for everything: left and right steer while a finger is over them.
class ButtonControls : public BaseControls {
 public:
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> LeftSteerBtn;
  engine::Ref<ButtonCustom> RightSteerBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;

  // The registered names are plain strings, so renaming a member does not rename its entry; a new
  // button needs its own line here.
  static void Describe(engine::TypeBuilder<ButtonControls>& t) {
    t.Field("AccelerationBtn", &ButtonControls::AccelerationBtn)
        .Field("BrakeReverseBtn", &ButtonControls::BrakeReverseBtn)
        .Field("LeftSteerBtn", &ButtonControls::LeftSteerBtn)
        .Field("RightSteerBtn", &ButtonControls::RightSteerBtn)
        .Field("HandBrakeBtn", &ButtonControls::HandBrakeBtn)
        .Field("BoostBtn", &ButtonControls::BoostBtn);
  }
};

}  // namespace Zavrin::UI
