/*
 * Keeps process-wide settings and window facts in file-level variables, read and written through
 * static calls without locking. Two setters also hand their value on: the mobile flag goes to the
 * quality settings and the event system, the screen size to the UI.
 */
#include "engine/platform/Application.h"

#include "engine/assets/QualitySettings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiWorld.h"

namespace engine {
namespace {
#if defined(__ANDROID__)
bool g_mobile = true;
#else
bool g_mobile = false;
#endif
int g_targetFrameRate = -1;
bool g_quit = false;
bool g_focused = true;
int g_width = 0;
int g_height = 0;
bool g_keepScreenOn = true;
}  // namespace

bool Application::IsMobilePlatform() { return g_mobile; }
// The layers below keep their own copy of what they need, handed down from here.
void Application::SetMobilePlatform(bool mobile) {
  g_mobile = mobile;
  QualitySettings::SetMobile(mobile);
  EventSystem::SetMouseIsPointer(!mobile);
}
int Application::TargetFrameRate() { return g_targetFrameRate; }
// Zero and negative rates are stored as -1, so readers have one value to test for.
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps <= 0 ? -1 : fps; }

void Application::Quit() { g_quit = true; }
bool Application::QuitRequested() { return g_quit; }
void Application::CancelQuit() { g_quit = false; }

bool Application::IsFocused() { return g_focused; }
void Application::SetFocused(bool focused) { g_focused = focused; }

int Application::ScreenWidth() { return g_width; }
int Application::ScreenHeight() { return g_height; }
void Application::SetScreenSize(int width, int height) {
  // A negative size becomes 0, and the UI gets these clamped numbers, so both hold the same size.
  g_width = width > 0 ? width : 0;
  g_height = height > 0 ? height : 0;
  UiWorld::SetScreenSize(g_width, g_height);
}

bool Application::KeepScreenOn() { return g_keepScreenOn; }
void Application::SetKeepScreenOn(bool on) { g_keepScreenOn = on; }

}  // namespace engine
