#pragma once
// The game window and its OpenGL context (3.3 core on desktops, ES 3.0 on phones), through SDL2.
// PumpEvents() drains SDL's queue once a frame: it handles quitting, resizing, the full-screen keys
// (F11, Alt+Enter) and focus (forwarded to Runtime::NotifyApplicationFocus), then hands every event
// to `Events` so the input layer can read keys, mouse, touch and pads. Pace() sleeps so the loop keeps
// to Application::TargetFrameRate() when vsync does not already.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/WindowOptions.h"
#include "engine/render/RenderSurface.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Runtime;

class Window : public RenderSurface {
 public:
  // Null with the reason in `error` when there is no display or no suitable GL context.
  static std::unique_ptr<Window> Create(const WindowOptions& options, std::string& error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every SDL event, after the window has handled its own part.
  Event<const SDL_Event&> Events;
  Event<int, int> Resized;  // drawable pixels

  // False once the window was asked to close (or Application::Quit()).
  bool PumpEvents();
  bool CloseRequested() const { return closeRequested_; }
  void RequestClose() { closeRequested_ = true; }

  // Focus changes go to this runtime (Runtime::Current() when none is set).
  void SetRuntime(Runtime* runtime) { runtime_ = runtime; }
  bool HasFocus() const { return focused_; }

  int Width() const override { return width_; }  // drawable pixels
  int Height() const override { return height_; }
  void SetSize(int width, int height);
  bool IsFullscreen() const { return fullscreen_; }
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool Vsync() const { return vsync_; }
  // False when the driver refuses (then the pacer keeps the rate).
  bool SetVsync(bool on);

  void SwapBuffers();
  // Sleeps until the next frame is due at the target rate; returns the seconds since the last call.
  double Pace();

  bool IsGles() const { return gles_; }
  SDL_Window* Handle() const { return window_; }

 private:
  Window() = default;
  void RefreshSize();
  void ApplyScreenSaver();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  Runtime* runtime_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool fullscreen_ = false;
  bool vsync_ = false;
  bool gles_ = false;
  bool focused_ = true;
  bool closeRequested_ = false;
  int screenSaverState_ = -1;  // -1 unknown, 0 allowed, 1 kept off
  uint64_t lastTick_ = 0;
  double nextDue_ = 0.0;
};

}  // namespace engine
