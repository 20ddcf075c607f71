/*
 * Answers the game's static input queries by passing them to the running InputSystem, with a
 * neutral value when there is none. Calls go through System(), which looks the system up anew each
 * time, so no pointer kept here can outlive it. Mouse button queries turn their index into a
 * KeyCode and then take the same path as keys. Pointer position, motion, scroll and acceleration
 * come straight from the system's State().
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {
namespace {

// May return null, so callers test the result before using it. `noted` is never reset, so the
// message appears once per program run even if a system starts and stops later.
InputSystem* System() {
  InputSystem* system = InputSystem::Current();
  static bool noted = false;
  if (!system && !noted) {
    log::InfoText("Input: no input system runs; every query reads as nothing");
    noted = true;
  }
  return system;
}

// Counts up from Mouse0, so the five mouse codes must stay consecutive: button 2 gives Mouse0 + 2.
// Any index outside 0..4 gives None.
KeyCode MouseKey(int button) {
  if (button < 0 || button > 4) return KeyCode::None;
  return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace

float Input::GetAxis(std::string_view name) {
  InputSystem* s = System();
  return s ? s->Axis(name) : 0.0f;
}
float Input::GetAxisRaw(std::string_view name) {
  InputSystem* s = System();
  return s ? s->AxisRaw(name) : 0.0f;
}
bool Input::GetButton(std::string_view name) {
  InputSystem* s = System();
  return s && s->Button(name);
}
bool Input::GetButtonDown(std::string_view name) {
  InputSystem* s = System();
  return s && s->ButtonDown(name);
}
bool Input::GetButtonUp(std::string_view name) {
  InputSystem* s = System();
  return s && s->ButtonUp(name);
}

// None is answered with false before the system is asked; the mouse button queries rely on this
// for an index out of range.
bool Input::GetKey(KeyCode key) {
  InputSystem* s = System();
  return s && key != KeyCode::None && s->Key(key);
}
bool Input::GetKeyDown(KeyCode key) {
  InputSystem* s = System();
  return s && key != KeyCode::None && s->KeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
  InputSystem* s = System();
  return s && key != KeyCode::None && s->KeyUp(key);
}
bool Input::AnyKey() {
  InputSystem* s = System();
  return s && s->AnyKey();
}
bool Input::AnyKeyDown() {
  InputSystem* s = System();
  return s && s->AnyKeyDown();
}

bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }

Vector2 Input::MousePosition() {
  InputSystem* s = System();
  return s ? s->State().mousePosition : Vector2::Zero();
}
Vector2 Input::MouseDelta() {
  InputSystem* s = System();
  return s ? s->State().mouseDelta : Vector2::Zero();
}
Vector2 Input::MouseScrollDelta() {
  InputSystem* s = System();
  return s ? s->State().scroll : Vector2::Zero();
}

CursorLockMode Input::LockState() {
  InputSystem* s = System();
  return s ? s->LockState() : CursorLockMode::None;
}
void Input::SetLockState(CursorLockMode mode) {
  if (InputSystem* s = System()) s->SetLockState(mode);
}
bool Input::CursorVisible() {
  InputSystem* s = System();
  // Without a system the cursor counts as visible.
  return !s || s->CursorVisible();
}
void Input::SetCursorVisible(bool visible) {
  if (InputSystem* s = System()) s->SetCursorVisible(visible);
}

int Input::TouchCount() {
  InputSystem* s = System();
  return s ? s->TouchCount() : 0;
}
Touch Input::GetTouch(int index) {
  InputSystem* s = System();
  // `s` is tested first so TouchCount() is not called on null. With 2 touches, 0 and 1 pass while
  // -1 and 2 are logged.
  if (!s || index < 0 || index >= s->TouchCount()) {
    log::Error("Input::GetTouch({}) with {} touches", index, s ? s->TouchCount() : 0);
    return Touch{};
  }
  return s->TouchAt(index);
}

Vector3 Input::Acceleration() {
  InputSystem* s = System();
  return s ? s->State().acceleration : Vector3::Zero();
}

std::vector<std::string> Input::GetJoystickNames() {
  std::vector<std::string> names;
  InputSystem* s = System();
  if (!s) return names;
  // Trims free slots from the end only, so an index in the result is still the slot number. With
  // just slot 1 of 4 connected, count goes 4, 3, 2 and the result is an empty string followed by
  // that pad's name.
  int count = kMaxGamepads;
  while (count > 0 && !s->State().padConnected[count - 1]) --count;
  for (int p = 0; p < count; ++p)
    names.push_back(s->State().padConnected[p] ? s->Gamepads()[p] : std::string());
  return names;
}

void Input::ResetInputAxes() {
  if (InputSystem* s = System()) s->ResetAxes();
}

}  // namespace engine
