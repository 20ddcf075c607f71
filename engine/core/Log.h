#pragma once
// The engine log: information and error levels, with a capture that tests assert on.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogRecord {
  LogLevel level;
  std::string message;
};

namespace log {

void Write(LogLevel level, std::string_view message);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Messages with no arguments are written as they stand (no brace parsing).
inline void InfoText(std::string_view message) { Write(LogLevel::Info, message); }
inline void ErrorText(std::string_view message) { Write(LogLevel::Error, message); }

// Where messages go when nothing captures them: standard error by default.
void SetEcho(bool echoToStderr);

}  // namespace log

// Collects every message written while it lives (the innermost capture wins) and keeps them off
// standard error, so tests can assert on the exact texts.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& Records() const { return records_; }
  bool Contains(std::string_view text) const;  // any record containing text
  int Count(std::string_view text) const;      // records containing text
  int ErrorCount() const;
  void Clear() { records_.clear(); }

 private:
  friend void log::Write(LogLevel, std::string_view);
  std::vector<LogRecord> records_;
  LogCapture* previous_ = nullptr;
};

}  // namespace engine
