#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "foundation/VirtualStick.h"

namespace Zavrin {

// The on-foot controls: a move vector from the move stick while it is held, else the movement axes; a
// look vector from the mouse, or from the look stick while a finger is on the screen; and the request
// to get into the car ahead (the key, the gamepad button or the on-screen button).
class CharacterInput : public engine::Component {
 public:
  std::string HorizontalMoveAxis = "Horizontal";
  std::string VerticalMoveAxis = "Vertical";
  std::string HorizontalViewAxis = "Mouse X";
  std::string VerticalViewAxis = "Mouse Y";
  engine::KeyCode EnterExitKeyboardKey = engine::KeyCode::F;
  engine::KeyCode EnterExitGamepadKey = engine::KeyCode::GamepadY;  // the fourth face button
  engine::Ref<engine::SceneObject> PfrentForUI;  // the on-screen controls; shown on phones only
  // The touch panel's sticks (MobileStickUI) and enter button (ButtonCustom); each optional.
  engine::Ref<VirtualStick> MoveStick;
  engine::Ref<VirtualStick> ViewStick;
  float MobileViewMultiplier = 10;  // scale of the look stick's value
  engine::Ref<engine::Button> EntrerInCarBtn;
  engine::Event<> OnEntrerInCar;  // the player asks to get into a car

  // x sideways, y forward, -1..1.
  engine::Vector2 MoveInput() const { return moveInput_; }
  // x turn, y look up or down, degrees this frame.
  engine::Vector2 ViewInput() const { return viewInput_; }

  void OnStart() override;
  void OnEnable() override;
  void OnDestroy() override;
  void PerFrame() override;

  static void Describe(engine::TypeBuilder<CharacterInput>& t) {
    t.Field("HorizontalMoveAxis", &CharacterInput::HorizontalMoveAxis)
        .Field("VerticalMoveAxis", &CharacterInput::VerticalMoveAxis)
        .Field("HorizontalViewAxis", &CharacterInput::HorizontalViewAxis)
        .Field("VerticalViewAxis", &CharacterInput::VerticalViewAxis)
        .Field("EnterExitKeyboardKey", &CharacterInput::EnterExitKeyboardKey)
        .Field("EnterExitGamepadKey", &CharacterInput::EnterExitGamepadKey)
        .Field("PfrentForUI", &CharacterInput::PfrentForUI)
        .Field("MoveStick", &CharacterInput::MoveStick)
        .Field("ViewStick", &CharacterInput::ViewStick)
        .Field("MobileViewMultiplier", &CharacterInput::MobileViewMultiplier)
        .Field("EntrerInCarBtn", &CharacterInput::EntrerInCarBtn);
  }

 private:
  void OnEnterButton();

  engine::Ref<engine::Button> subscribedButton_;
  engine::Vector2 moveInput_;
  engine::Vector2 viewInput_;
  uint64_t enabledFrame_ = ~uint64_t{0};  // the frame the character came back on foot
};

}  // namespace Zavrin
