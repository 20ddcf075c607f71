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
};

}  // namespace engine
