#pragma once
// The live devices, fed with SDL events by the window's event pump: keyboard (by scancode), mouse,
// game controllers (hot-plugged, up to four), fingers and the accelerometer. Between two frames it
// gathers what happened; Snapshot() hands over the state of the frame that starts. A key pressed
// and released between two frames still reads as held for one frame, so no tap is lost.
#include <array>
#include <bitset>
#include <cstdint>

#include "engine/input/DeviceState.h"

union SDL_Event;

namespace engine {

class SdlInput {
 public:
  SdlInput() = default;
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void HandleEvent(const SDL_Event& event);
  // One accelerometer reading as SDL gives it (x, y, z in m/s²); one that is not finite is dropped.
  void AccelerometerReading(const float* data);
  // The state of the frame that starts; motion, scrolling and lifted fingers then start afresh.
  void Snapshot(DeviceState& out);

  // Opens the game-controller and sensor subsystems and the devices present now; later ones arrive
  // as events. False (logged) when SDL cannot start them.
  bool OpenDevices();
  void CloseDevices();
  // Lets go of every key, button and finger (focus lost: their release events will not come).
  void ReleaseAll();
  // The window's size in pixels: mouse and finger positions are flipped to a bottom-left origin.
  void SetScreenSize(int width, int height);
  // The left mouse button plays a finger (mobile mode on a desktop).
  void SetMouseFinger(bool on);
  int ScreenHeight() const { return height_; }

  const GamepadNames& Names() const { return names_; }
  // Bumps whenever a gamepad connects or disconnects.
  uint32_t NamesVersion() const { return namesVersion_; }

 private:
  struct Pad {
    void* controller = nullptr;  // SDL_GameController
    int32_t instance = -1;
    std::bitset<16> buttons;
  };
  struct Finger {
    int64_t touch = 0;
    int64_t finger = 0;
    bool landed = false;      // came down since the last snapshot
    bool endPending = false;  // lifted in the same frame it landed: it ends next frame
  };

  void Press(KeyCode key);
  void Release(KeyCode key);
  void PadAdded(int deviceIndex);
  void PadRemoved(int32_t instance);
  int PadSlot(int32_t instance) const;
  void FingerDown(int64_t touch, int64_t finger, Vector2 position);
  void FingerMove(int64_t touch, int64_t finger, Vector2 position);
  void FingerUp(int64_t touch, int64_t finger, Vector2 position);
  int FindFinger(int64_t touch, int64_t finger) const;
  Vector2 FromNormalised(float x, float y) const;
  Vector2 FromWindow(int x, int y) const;
  void LearnScreenSize(uint32_t windowId);

  DeviceState live_;
  std::bitset<kKeyCodeCount> held_;          // keyboard and mouse buttons held now
  std::bitset<kKeyCodeCount> pressedSince_;  // went down since the last snapshot
  std::bitset<kKeyCodeCount> tapped_;        // went down and up since the last snapshot
  std::array<Pad, kMaxGamepads> pads_{};
  std::array<Finger, kMaxTouches> fingers_{};  // parallel to live_.contacts
  GamepadNames names_;
  uint32_t namesVersion_ = 0;
  void* accelerometer_ = nullptr;  // SDL_Sensor
  int32_t accelerometerId_ = -1;
  bool mouseFinger_ = false;
  bool subsystemsOpen_ = false;
  bool sensorsOpen_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace engine
