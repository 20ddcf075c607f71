#pragma once
// Runs the real game binary (under a virtual X display) and reads its screenshots, for the tests that
// check what a player would see. Screens are compared by the mean colour of regions, not by pixels.
//
// The binary is $ZAVRIN_BIN, else the `zavrin` beside the test program's folder, else on PATH.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/PngDecoder.h"

namespace test {

// The executable `name` on PATH, or empty.
inline std::string OnPath(const char* name) {
  namespace fs = std::filesystem;
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0)
      return (fs::path(dir) / name).string();
    start = end + 1;
  }
  return "";
}

// A program of the build: $ZAVRIN_BIN for the game itself, else the one beside the test program's
// folder (build/tests/.. -> build/<name>), else on PATH.
inline std::string ProgramBinary(const std::string& name) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("ZAVRIN_BIN"); name == "zavrin" && env && *env) return env;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = self.parent_path().parent_path() / name;
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return OnPath(name.c_str());
}

inline std::string GameBinary() { return ProgramBinary("zavrin"); }

struct GameRun {
  int status = -1;
  std::string output;  // standard output and error together
};

// A virtual X display of its own for one run. Xvfb picks a free display number itself and writes it
// to a pipe once it accepts connections (-displayfd), so parallel tests never share or race for one
// (xvfb-run -a guesses a number from lock files, and two runs could end up on the same server, one of
// them losing its display when the other finished).
class VirtualDisplay {
 public:
  VirtualDisplay() {
    const std::string xvfb = OnPath("Xvfb");
    int fds[2];
    if (xvfb.empty() || ::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed by its timeout takes its server along
      if (FILE* quiet = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(quiet), STDOUT_FILENO);
        ::dup2(::fileno(quiet), STDERR_FILENO);
      }
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when Xvfb could not start.
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

inline bool HaveVirtualDisplay() { return !OnPath("Xvfb").empty(); }

// Where a display is required (CI sets ZAVRIN_REQUIRE_DISPLAY=1), a missing Xvfb fails the test;
// elsewhere the test is skipped with the reason shown.
inline bool DisplayRequired() {
  const char* v = std::getenv("ZAVRIN_REQUIRE_DISPLAY");
  return v && *v && std::string(v) != "0";
}

}  // namespace test

// For the start of a test body or SetUp: returns from it when there is no Xvfb to run the game on.
#define ZAVRIN_REQUIRE_VIRTUAL_DISPLAY()                                                                 \
  do {                                                                                                   \
    if (!::test::HaveVirtualDisplay()) {                                                                 \
      if (::test::DisplayRequired())                                                                     \
        FAIL() << "Xvfb is not installed and ZAVRIN_REQUIRE_DISPLAY is set (scripts/setup installs it)"; \
      GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs xvfb)";                             \
    }                                                                                                    \
  } while (false)

namespace test {

// Starts the game with `args`, on a virtual display of its own unless `display` is false. Mesa and X
// leak a little at exit: the sanitizer build must not fail the game for it.
// `env` goes before the command ("ZAVRIN_DATA_DIR=/tmp/x "); `program` is another program of the build.
inline GameRun RunGame(const std::string& args, bool display = true, const std::string& env = "",
                       const std::string& program = "zavrin") {
  GameRun run;
  std::unique_ptr<VirtualDisplay> screen;
  std::string displayEnv;
  if (display) {
    screen = std::make_unique<VirtualDisplay>();
    if (screen->Name().empty()) {
      run.output = "the virtual display (Xvfb) did not start";
      return run;
    }
    displayEnv = " DISPLAY=" + screen->Name();
  }
  const std::string command = env + displayEnv +
                              " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" '" +
                              ProgramBinary(program) + "' " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  // Mean colour (0..1 per channel) of the rectangle [x0, x1) x [y0, y1), rows counted from the top.
  std::array<float, 3> Mean(int x0, int y0, int x1, int y1) const {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p =
            &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        for (size_t c = 0; c < 3; ++c) sum[c] += p[c];
        ++n;
      }
    return {static_cast<float>(sum[0] / n / 255.0), static_cast<float>(sum[1] / n / 255.0),
            static_cast<float>(sum[2] / n / 255.0)};
  }
};

inline ::testing::AssertionResult LoadPng(const std::string& path, Image& out) {
  engine::LoadResult<engine::PngImage> read = engine::ReadPngFile(path);
  if (!read) return ::testing::AssertionFailure() << "no readable PNG at " << path << ": " << read.Error();
  const engine::PngImage& image = read.Value();
  out.width = image.width;
  out.height = image.height;
  out.rgb.resize(image.rgba.size() / 4 * 3);
  for (size_t i = 0, n = image.rgba.size() / 4; i < n; ++i)
    for (size_t c = 0; c < 3; ++c) out.rgb[i * 3 + c] = image.rgba[i * 4 + c];
  return ::testing::AssertionSuccess();
}

}  // namespace test
