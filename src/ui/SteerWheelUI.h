#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/ui/EventHandlers.h"
#include "player/CarControllerInput.h"

namespace Zavrin::UI {

// The on-screen steering wheel: a finger on it turns it by the angle it sweeps about the wheel's
// centre; let go, it returns to rest (or to the angle that holds the car's drift) at a fixed rate.
class SteerWheelUI : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
 public:
  float MaxSteerWheelAngle = 180;        // degrees
  float SteerWheelToDefaultSpeed = 360;  // degrees per second back to rest

  float CurrentSteerAngle = 0;  // degrees, positive counter-clockwise
  bool WheelIsPressed = false;
  engine::Vector2 PrevTouchPos;  // wheel centre minus the finger, window pixels

  // -1..1, positive to the right: turning the wheel counter-clockwise steers left.
  float HorizontalControl() const { return horizontalControl_; }
  CarControllerInput* UserInput() const { return userInput_.Get(); }
  CarController* Car() const { return userInput_ ? userInput_->Car() : nullptr; }

  void Init(CarControllerInput* userInput) { userInput_ = userInput; }
  void PerFrame() override;
  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;

  static void Describe(engine::TypeBuilder<SteerWheelUI>& t) {
    t.Field("MaxSteerWheelAngle", &SteerWheelUI::MaxSteerWheelAngle)
        .Field("SteerWheelToDefaultSpeed", &SteerWheelUI::SteerWheelToDefaultSpeed);
  }

 private:
  engine::Vector2 WheelScreenPosition() const;

  engine::Ref<CarControllerInput> userInput_;
  float horizontalControl_ = 0;
};

}  // namespace Zavrin::UI
