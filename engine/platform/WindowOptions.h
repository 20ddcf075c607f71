#pragma once
// How the game window starts.
#include <string>

namespace engine {

struct WindowOptions {
  std::string title = "Zavrin";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless
  bool vsync = true;
  bool resizable = true;
  bool hidden = false;  // a GL context with no visible window (benchmarks, tools)
  // An OpenGL ES 3.0 context, as on a phone, instead of desktop OpenGL 3.3 core (phones always are).
  bool gles = false;
};

}  // namespace engine
