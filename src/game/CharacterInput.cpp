#include "game/CharacterInput.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "foundation/ActionExtentions.h"
#include "foundation/GameSettings.h"

namespace Zavrin {

using engine::Input;

void CharacterInput::OnStart() {
  // The click raises the event as it stands at the click, so a handler added later still hears it.
  if (engine::Button* button = EntrerInCarBtn.Get()) {
    button->onClick.Add(this, &CharacterInput::OnEnterButton);
    subscribedButton_ = button;
  }
  if (engine::SceneObject* ui = PfrentForUI.Get()) ui->SetActive(GameSettings::IsMobilePlatform());
}

void CharacterInput::OnDestroy() {
  if (engine::Button* button = subscribedButton_.Get())
    button->onClick.Remove(this, &CharacterInput::OnEnterButton);
}

void CharacterInput::OnEnterButton() { ActionExtentions::SafeInvoke(OnEntrerInCar); }

void CharacterInput::OnEnable() { enabledFrame_ = engine::Time::FrameCount(); }

void CharacterInput::PerFrame() {
  // The press that got the player out of the car is still down this frame: it must not put them
  // straight back in.
  const bool pressed = Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey);
  if (pressed && enabledFrame_ != engine::Time::FrameCount()) ActionExtentions::SafeInvoke(OnEntrerInCar);

  const VirtualStick* move = MoveStick.Get();
  if (move && move->IsPressed()) {
    moveInput_ = move->InputValue();
  } else {
    moveInput_ = {Input::GetAxis(HorizontalMoveAxis), Input::GetAxis(VerticalMoveAxis)};
  }

  // A finger on the screen means touch play: the mouse axes follow that finger too and would turn
  // the view with every tap on a button, so the look stick (still, or missing: no look) has it then.
  const VirtualStick* view = ViewStick.Get();
  if ((view && view->IsPressed()) || Input::TouchCount() > 0) {
    viewInput_ = view ? view->InputValue() * MobileViewMultiplier : engine::Vector2{0, 0};
  } else {
    viewInput_ = {Input::GetAxis(HorizontalViewAxis), Input::GetAxis(VerticalViewAxis)};
  }
}

}  // namespace Zavrin
