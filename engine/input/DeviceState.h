#pragma once
// What the input devices report for one frame, before the input map reads it: held keys and
// buttons, the mouse, gamepad sticks, fingers and the accelerometer. Both the live devices and an
// input script produce one per frame; the recorder writes the changes between them. Plain data, so
// copying one allocates nothing.
#include <array>
#include <bitset>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/input/GamepadAxis.h"
#include "engine/input/KeyCode.h"

namespace engine {

constexpr int kMaxGamepads = 4;
constexpr int kMaxTouches = 10;

// A finger as the devices report it; the input system works out the touch phases from two frames.
struct TouchContact {
  int id = 0;
  Vector2 position;
  bool ended = false;     // lifted this frame
  bool canceled = false;  // taken away this frame

  friend bool operator==(const TouchContact&, const TouchContact&) = default;
};

struct DeviceState {
  std::bitset<kKeyCodeCount> keys;  // held this frame
  Vector2 mousePosition;            // pixels, origin bottom-left
  Vector2 mouseDelta;               // this frame's motion, +y up
  Vector2 scroll;                   // this frame's wheel ticks, +y away from the user
  std::array<bool, kMaxGamepads> padConnected{};
  std::array<std::array<float, kGamepadAxisCount>, kMaxGamepads> padAxes{};
  std::array<TouchContact, kMaxTouches> contacts{};
  int contactCount = 0;
  Vector3 acceleration;  // in g; a phone lying face up reads (0, 0, -1)

  bool Held(KeyCode key) const { return keys.test(static_cast<size_t>(key)); }
  void SetHeld(KeyCode key, bool held) { keys.set(static_cast<size_t>(key), held); }
  // Index of the contact with this id, or -1.
  int FindContact(int id) const {
    for (int i = 0; i < contactCount; ++i)
      if (contacts[i].id == id) return i;
    return -1;
  }
  // Drops the contacts that ended or were canceled last frame, keeping the others in order.
  void DropLiftedContacts() {
    int n = 0;
    for (int i = 0; i < contactCount; ++i)
      if (!contacts[i].ended && !contacts[i].canceled) contacts[n++] = contacts[i];
    contactCount = n;
  }
};

// The names of the connected gamepads by slot; empty for a free slot.
using GamepadNames = std::array<std::string, kMaxGamepads>;

}  // namespace engine
