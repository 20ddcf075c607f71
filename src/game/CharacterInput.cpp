#include "game/CharacterInput.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "foundation/ActionExtentions.h"
#include "foundation/GameSettings.h"

namespace Zavrin {

using engine::Input;

void CharacterInput::OnStart() {
  if (engine::SceneObject* ui = PfrentForUI.Get()) ui->SetActive(GameSettings::IsMobilePlatform());
}

void CharacterInput::OnEnable() { enabledFrame_ = engine::Time::FrameCount(); }

void CharacterInput::PerFrame() {
  // The press that got the player out of the car is still down this frame: it must not put them
  // straight back in.
  const bool pressed = Input::GetKeyDown(EnterExitKeyboardKey) || Input::GetKeyDown(EnterExitGamepadKey);
  if (pressed && enabledFrame_ != engine::Time::FrameCount()) ActionExtentions::SafeInvoke(OnEntrerInCar);

  moveInput_ = {Input::GetAxis(HorizontalMoveAxis), Input::GetAxis(VerticalMoveAxis)};

  // A finger on the screen means touch play: the mouse axes follow that finger too and would turn
  // the view with every tap on a button, so they are left out then.
  if (Input::TouchCount() > 0) {
    viewInput_ = {0, 0};
  } else {
    viewInput_ = {Input::GetAxis(HorizontalViewAxis), Input::GetAxis(VerticalViewAxis)};
  }
}

}  // namespace Zavrin
