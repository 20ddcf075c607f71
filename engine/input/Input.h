#pragma once
// What the game asks about input, over the running input system. Everything reads the state taken
// at the start of the frame, so every component sees the same values all frame long. Without an
// input system everything reads as nothing (noted once in the log).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/CursorLockMode.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class Input {
 public:
  // Named axes and buttons of the input map. An unknown name is logged once and reads as 0 / false.
  static float GetAxis(std::string_view name);
  // Without smoothing: keys give -1, 0 or 1.
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  // Pressed / released this frame.
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();
  static bool AnyKeyDown();

  // 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Pixels from the bottom-left corner of the window.
  static Vector2 MousePosition();
  // This frame's motion in pixels (+y up) and wheel ticks (+y away from the user).
  static Vector2 MouseDelta();
  static Vector2 MouseScrollDelta();

  static CursorLockMode LockState();
  static void SetLockState(CursorLockMode mode);
  static bool CursorVisible();
  static void SetCursorVisible(bool visible);

  static int TouchCount();
  // Touch `index` (0..TouchCount()-1) of this frame; out of range is logged and gives a default.
  static Touch GetTouch(int index);
  // In g; a phone lying face up reads (0, 0, -1); zero without an accelerometer.
  static Vector3 Acceleration();
  // The connected gamepads by slot; empty strings for free slots before the last connected one.
  static std::vector<std::string> GetJoystickNames();

  static void ResetInputAxes();
};

}  // namespace engine
