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

  // Asks the game loop to end after the current frame (menus' "Quit").
  static void Quit();
  static bool QuitRequested();
  static void CancelQuit();

  // Whether the window has the input focus (set by the window).
  static bool IsFocused();
  static void SetFocused(bool focused);

  // The window's drawable size in pixels (0 until a window exists).
  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSize(int width, int height);

  // While true (a game scene runs) the display never dims or locks; menus may allow it again.
  static bool KeepScreenOn();
  static void SetKeepScreenOn(bool on);
};

}  // namespace engine
