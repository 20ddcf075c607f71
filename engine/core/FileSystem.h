#pragma once
// The few file operations the engine needs for saving durably, behind an interface so tests can
// inject a failure at any step (a full disk half-way through a write, a crash before a rename).
#include <string>
#include <string_view>

namespace engine {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Every call that can fail returns false and puts the operation, the path and the OS error text in
  // `error`.

  // Creates or truncates `path`, writes `bytes`, then flushes and fsyncs so the bytes are on disk
  // before the call returns. A failure may leave a partial file behind.
  virtual bool WriteFile(const std::string& path, std::string_view bytes, std::string& error) = 0;
  virtual bool ReadFile(const std::string& path, std::string& bytes, std::string& error) = 0;
  // Atomically replaces `to` with `from`, then fsyncs the folder of `to` so the rename itself survives
  // a power cut.
  virtual bool Rename(const std::string& from, const std::string& to, std::string& error) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Removing a path that does not exist succeeds.
  virtual bool Remove(const std::string& path, std::string& error) = 0;

  // The operating system's file system (POSIX).
  static FileSystem& Real();
};

}  // namespace engine
