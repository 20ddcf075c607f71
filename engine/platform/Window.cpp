/*
 * Opens an SDL window with an OpenGL context and runs the per-frame work around it. Create() sets
 * up video, context, vsync and size in that order; after that the main loop calls PumpEvents() for
 * input and window changes, SwapBuffers() to show the frame and Pace() to time it. Screen size and
 * focus are published to Application, which in turn supplies the target frame rate, the
 * keep-screen-on wish and quit requests.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"

namespace engine {
namespace {

// Seconds on SDL's high-resolution counter. The starting point is arbitrary, so only differences
// between two readings mean anything.
double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Returns at once if `due` has passed. With 10.5 ms left it asks for 9 ms, keeping 1 ms in hand
// for a late wake-up; from 2 ms down it passes 0, which only gives up the time slice.
void SleepUntil(double due) {
  // SDL_Delay is coarse (about a millisecond); the last stretch yields in short steps.
  for (double now = Seconds(); now < due; now = Seconds()) {
    const double left = due - now;
    SDL_Delay(left > 0.002 ? static_cast<Uint32>((left - 0.001) * 1000.0) : 0);
  }
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL could not start its video: ") + SDL_GetError();
    return nullptr;
  }
  // From here on the destructor does the cleaning up, so an early return must leave the members
  // either valid or null.
  std::unique_ptr<Window> w(new Window());
#if defined(__ANDROID__)
  w->gles_ = true;
#else
  w->gles_ = options.gles;
#endif
  if (w->gles_) {
    // Mesa gives an ES context on desktop X too, so the phone's shader path runs under Xvfb.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  // SDL reads these attributes when it creates the window and context, so they and the profile
  // above must be set before SDL_CreateWindow().
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scene draws into its own targets; this is for overlays

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  // Width and height fall back separately: 0 x 900 opens as 1280 x 900.
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.width > 0 ? options.width : 1280,
                                options.height > 0 ? options.height : 720, flags);
  if (!w->window_) {
    error = std::string("SDL could not open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL context of the needed version: ") + SDL_GetError();
    return nullptr;  // the destructor closes the window
  }
  SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
  w->fullscreen_ = options.fullscreen;
  // The swap interval applies to the current context, so this must follow SDL_GL_MakeCurrent().
  w->SetVsync(options.vsync);
  // The stored size starts at 0 x 0, so this first call publishes the real one to Application.
  w->RefreshSize();
  w->ApplyScreenSaver();
  // Starts the clock here, so the first Pace() does not count the time spent opening the window.
  w->lastTick_ = SDL_GetPerformanceCounter();
  Application::SetFocused(true);
  return w;
}

// The context goes before its window, and both before the video subsystem. The null checks allow
// for a window that Create() gave up on halfway.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_EnableScreenSaver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  Application::SetScreenSize(0, 0);
}

// Measures in pixels, which on a high-DPI display can exceed the window's own size: 1280 x 720 at
// double scale gives 2560 x 1440. The early return keeps Resized to one call when SDL sends two
// events for one change.
void Window::RefreshSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Application::SetScreenSize(w, h);
  Resized.Invoke(w, h);
}

// Runs on every pump but calls SDL only when the wish changes. The initial state of -1 matches
// neither value, so the first call always gets through.
void Window::ApplyScreenSaver() {
  const int want = Application::KeepScreenOn() ? 1 : 0;
  if (want == screenSaverState_) return;
  screenSaverState_ = want;
  if (want) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

bool Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          RefreshSize();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          const bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          // focused_ starts true, so the focus event that usually follows opening the window is
          // not passed on as a change.
          if (focused != focused_) {
            focused_ = focused;
            Application::SetFocused(focused);
            if (Runtime* r = runtime_ ? runtime_ : Runtime::Current()) r->NotifyApplicationFocus(focused);
          }
        }
        break;
      case SDL_KEYDOWN:
        // Ignores key repeat; holding F11 would otherwise flip the mode over and over.
        if (!e.key.repeat) {
          const SDL_Keycode key = e.key.keysym.sym;
          const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
          if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) ToggleFullscreen();
        }
        break;
      default:
        break;
    }
    Events.Invoke(e);
  }
  ApplyScreenSaver();
  // Checked after the queue is drained, so a quit requested by an event listener counts in this
  // same pump. closeRequested_ is not reset here, so later pumps keep returning false.
  if (Application::QuitRequested()) closeRequested_ = true;
  return !closeRequested_;
}

void Window::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    log::Error("Window size {}x{} refused", width, height);
    return;
  }
  // SDL does not resize a full-screen window, so go back to windowed mode first.
  if (fullscreen_) SetFullscreen(false);
  SDL_SetWindowSize(window_, width, height);
  RefreshSize();
}

void Window::SetFullscreen(bool fullscreen) {
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::Error("Full screen {} refused: {}", fullscreen ? "on" : "off", SDL_GetError());
    return;
  }
  // Set only once SDL has agreed, so after a refusal ToggleFullscreen() tries the same mode again.
  // It also precedes RefreshSize(), letting Resized listeners see the new mode.
  fullscreen_ = fullscreen;
  RefreshSize();
}

// Needs a current GL context. When SDL refuses, vsync_ becomes false, which makes Pace() do the
// timing; the result is false only if vsync was asked for.
bool Window::SetVsync(bool on) {
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    vsync_ = false;
    if (on) log::Info("Vsync is not available here ({}); the frame pacer keeps the rate", SDL_GetError());
    return !on;
  }
  vsync_ = on;
  return true;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

// With vsync on at 60 Hz, a target of 30 sleeps to 33.3 ms periods, while a target of 60 leaves
// the waiting to the buffer swap. With neither vsync nor a target, the display's rate is used, or
// 60 if it is unknown.
double Window::Pace() {
  int target = Application::TargetFrameRate();
  int refresh = 60;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refresh = mode.refresh_rate;
  // Vsync already holds the display's rate; sleep only for a lower target, or when nothing else paces.
  if (target <= 0 && !vsync_) target = refresh;
  if (target > 0 && (!vsync_ || target < refresh)) {
    const double period = 1.0 / static_cast<double>(target);
    const double now = Seconds();
    // Counts from the previous deadline rather than from now, so small oversleeps do not add up.
    // Zero means no deadline has been set yet.
    nextDue_ = nextDue_ <= 0.0 ? now + period : nextDue_ + period;
    if (nextDue_ < now - period) nextDue_ = now;  // far behind: start over instead of racing
    SleepUntil(nextDue_);
  }
  // Read after the sleep, so the result covers the whole frame, waiting included. It is not
  // capped: a two-second stall returns about 2.0.
  const uint64_t tick = SDL_GetPerformanceCounter();
  const double dt =
      static_cast<double>(tick - lastTick_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastTick_ = tick;
  return dt;
}

}  // namespace engine
