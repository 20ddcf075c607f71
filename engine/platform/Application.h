#pragma once
// What the application knows about where it runs and how it should pace itself.
namespace engine {

class Application {
 public:
  // True on phones, and on a desktop started with --mobile (the mouse plays a finger).
  static bool IsMobilePlatform();
  static void SetMobilePlatform(bool mobile);

  // Frames per second the loop aims for; -1 leaves it to vsync.
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace engine
