#pragma once
// A runtime with an input system in it (an 800 × 600 window), and SDL events made by hand the way
// the window's pump would hand them over.
#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace test {

struct InputRig {
  explicit InputRig(engine::InputMap map = engine::InputMap::Defaults()) : input(std::move(map)) {
    runtime.AddSystem(&input);
    input.SetScreenSize(800, 600);
  }
  ~InputRig() { runtime.RemoveSystem(&input); }

  void Send(const SDL_Event& e) { input.HandleSdlEvent(e); }
  // One frame of `seconds` (or, while a script plays, of its recorded time).
  void Frame(double seconds = 0.1) { runtime.Frame(input.FrameTime(seconds)); }
  // What SDL's own devices queued (a virtual pad), handed over, then one frame.
  void PumpSdl() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Send(e);
    Frame();
  }

  engine::LogCapture log;
  engine::Runtime runtime;
  engine::InputSystem input;
};

inline SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// Window coordinates: origin top-left, as SDL gives them.
inline SDL_Event MouseButtonEvent(uint8_t button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

inline SDL_Event MouseMotionEvent(int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

inline SDL_Event WheelEvent(float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = y;
  e.wheel.y = static_cast<int>(y);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// Normalised window coordinates, origin top-left.
inline SDL_Event FingerEvent(uint32_t type, int64_t finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

inline SDL_Event WindowEvent(uint8_t what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

}  // namespace test
