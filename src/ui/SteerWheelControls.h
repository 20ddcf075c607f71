/*
 * Declares a touch layout whose references are exposed by name through Describe. Init has to
 * supply the input before PerFrame has anywhere to write the steering.
 */
#pragma once
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "ui/BaseControls.h"
#include "ui/ButtonCustom.h"
#include "ui/SteerWheelUI.h"

namespace Zavrin::UI {

// Pedal buttons and the on-screen steering wheel.
class SteerWheelControls : public BaseControls {
 public:
  // The type is qualified because the member shares its name; unqualified, the name would change
  // meaning inside the class, which C++ does not allow.
  engine::Ref<UI::SteerWheelUI> SteerWheelUI;
  engine::Ref<ButtonCustom> AccelerationBtn;
  engine::Ref<ButtonCustom> BrakeReverseBtn;
  engine::Ref<ButtonCustom> HandBrakeBtn;
  engine::Ref<ButtonCustom> BoostBtn;

  void Init(CarControllerInput* userInput) override;
  void PerFrame() override;

  static void Describe(engine::TypeBuilder<SteerWheelControls>& t) {
    t.Field("SteerWheelUI", &SteerWheelControls::SteerWheelUI)
        .Field("AccelerationBtn", &SteerWheelControls::AccelerationBtn)
        .Field("BrakeReverseBtn", &SteerWheelControls::BrakeReverseBtn)
        .Field("HandBrakeBtn", &SteerWheelControls::HandBrakeBtn)
        .Field("BoostBtn", &SteerWheelControls::BoostBtn);
  }
};

}  // namespace Zavrin::UI
