#include "engine/platform/Application.h"

namespace engine {
namespace {
#if defined(__ANDROID__)
bool g_mobile = true;
#else
bool g_mobile = false;
#endif
int g_targetFrameRate = -1;
}  // namespace

bool Application::IsMobilePlatform() { return g_mobile; }
void Application::SetMobilePlatform(bool mobile) { g_mobile = mobile; }
int Application::TargetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps <= 0 ? -1 : fps; }

}  // namespace engine
