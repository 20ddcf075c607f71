/*
 * Sends each message to the innermost live LogCapture, or to standard error when none is live and
 * echo is on. Captures form a stack linked by previous_, with g_capture at the top.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
bool g_echo = true;
}  // namespace

void log::Write(LogLevel level, std::string_view message) {
  if (g_capture) {
    g_capture->records_.push_back({level, std::string(message)});
    return;
  }
  if (g_echo) {
    std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                 static_cast<int>(message.size()), message.data());
  }
}

void log::SetEcho(bool echoToStderr) { g_echo = echoToStderr; }

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
// Captures must end in reverse order of creation, as scoped locals do, since each restores the top
// it found.
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& r : records_) n += r.message.find(text) != std::string::npos ? 1 : 0;
  return n;
}

int LogCapture::ErrorCount() const {
  int n = 0;
  for (const auto& r : records_) n += r.level == LogLevel::Error ? 1 : 0;
  return n;
}

}  // namespace engine
