/*
 * Implements the file interface with POSIX calls, for saves that have to survive a power cut.
 * WriteFile syncs the bytes and Rename syncs the folder entry, so a durable replacement writes a
 * second path first and then renames it over the real one. Failures come back as false with a text
 * built from errno, and Fd closes descriptors on early returns.
 */
#include "engine/core/FileSystem.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

std::string OsError(std::string_view operation, const std::string& path, int errorNumber) {
  return fmt::format("{} '{}': {}", operation, path, std::strerror(errorNumber));
}

// Closes on every path out; a failing close() after a write can mean lost data, so it is checked.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  // Forgets the descriptor even when close() fails, so the destructor cannot close a number that
  // may by then belong to another file.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool WriteFile(const std::string& path, std::string_view bytes, std::string& error) override {
    // O_TRUNC empties an existing file at once, so its old content is lost even if a later step
    // fails.
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return Fail(error, "cannot create", path);
    std::size_t written = 0;
    while (written < bytes.size()) {
      // write() may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at
      // 4096 with 5904 left.
      const ssize_t n = ::write(fd.Get(), bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(error, "cannot write", path);
      }
      written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.Get()) != 0) return Fail(error, "cannot sync", path);
    if (fd.Close() != 0) return Fail(error, "cannot close", path);
    return true;
  }

  bool ReadFile(const std::string& path, std::string& bytes, std::string& error) override {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return Fail(error, "cannot open", path);
    // Cleared only once the open has succeeded; a read error later leaves the part read so far in
    // `bytes`.
    bytes.clear();
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(error, "cannot read", path);
      }
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    if (::rename(from.c_str(), to.c_str()) != 0) {
      const int saved = errno;
      error = fmt::format("cannot rename '{}' to '{}': {}", from, to, std::strerror(saved));
      return false;
    }
    const std::filesystem::path parent = std::filesystem::path(to).parent_path();
    // A bare file name has an empty parent, which means the current folder.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return Fail(error, "cannot open folder", folder);
    // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
    if (::fsync(dir.Get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
      // The rename has already happened here, so false does not mean that `to` still has its old
      // content.
      return Fail(error, "cannot sync folder", folder);
    }
    return true;
  }

  bool Exists(const std::string& path) override {
    struct stat info;
    // lstat() does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
  }

  bool Remove(const std::string& path, std::string& error) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(error, "cannot remove", path);
    return true;
  }

 private:
  // Runs before the caller's Fd is destroyed, so errno is read before close() can change it.
  static bool Fail(std::string& error, std::string_view operation, const std::string& path) {
    error = OsError(operation, path, errno);
    return false;
  }
};

}  // namespace

FileSystem& FileSystem::Real() {
  static PosixFileSystem real;
  return real;
}

}  // namespace engine
