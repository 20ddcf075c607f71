/*
 * Answers the menus' and touch controls' questions straight from the engine's input state, with
 * the mouse standing in for touches off the phone.
 */
#include "foundation/InputHelper.h"

#include "engine/input/Input.h"
#include "foundation/GameSettings.h"

namespace Zavrin {

bool InputHelper::EscapeWasPresed() { return engine::Input::GetKeyDown(engine::KeyCode::Escape); }

int InputHelper::GetGamepadNames(std::vector<std::string>& names) {
  // Emptied so that a reused vector does not keep old names beside a count of 0.
  names.clear();
  return 0;
}

engine::Vector3 InputHelper::GetAccelerometerData() { return engine::Input::Acceleration(); }

engine::Vector2 InputHelper::GetNearestTouchPosition(engine::Vector2 pos) {
  if (!GameSettings::IsMobilePlatform()) return engine::Input::MousePosition();
  const int count = engine::Input::TouchCount();
  if (count == 0) return {0, 0};
  float best = 0;
  engine::Vector2 nearest;
  for (int i = 0; i < count; ++i) {
    Touch = engine::Input::GetTouch(i);
    const float dx = Touch.position.x - pos.x;
    const float dy = Touch.position.y - pos.y;
    // Squared distance gives the same order without a root: offsets (3, 4) and (6, 0) compare as
    // 25 and 36.
    const float d = dx * dx + dy * dy;
    // Strictly closer only: the lower index keeps a tie.
    if (i == 0 || d < best) {
      best = d;
      nearest = Touch.position;
    }
  }
  return nearest;
}

}  // namespace Zavrin
