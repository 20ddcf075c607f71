// Every shader must stay inside GLSL ES 3.00 so phones run the same sources: each stage is checked
// with glslangValidator as "#version 300 es", and as desktop GLSL 3.30 for the other build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/shaders/Shaders.h"

namespace {

namespace fs = std::filesystem;

std::string FindValidator() {
  if (const char* env = std::getenv("GLSLANG_VALIDATOR"); env && *env) return env;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "glslangValidator";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// Runs the validator on one stage; the output when it fails.
bool Validate(const std::string& validator, const std::string& text, const char* stage, std::string& output) {
  const fs::path file =
      fs::path(::testing::TempDir()) / ("zavrin-shader-" + std::to_string(::getpid()) + ".glsl");
  std::ofstream(file) << text;
  const std::string command = "'" + validator + "' -S " + stage + " '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    output = "could not run " + command;
    return false;
  }
  std::array<char, 512> buffer{};
  output.clear();
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = ::pclose(pipe);
  fs::remove(file);
  return status == 0;
}

TEST(RenderShaders, EveryStageValidatesAsGles300AndDesktop330) {
  const std::string validator = FindValidator();
  ASSERT_FALSE(validator.empty()) << "glslangValidator not found: scripts/setup installs glslang-tools";
  ASSERT_GE(engine::Shaders::All().size(), 5u);
  for (const engine::ShaderSource& s : engine::Shaders::All()) {
    for (bool gles : {true, false}) {
      const std::string vs = engine::Shaders::Compose(s.vertex, gles);
      const std::string fs = engine::Shaders::Compose(s.fragment, gles);
      ASSERT_EQ(vs.rfind(gles ? "#version 300 es\n" : "#version 330 core\n", 0), 0u);
      std::string out;
      EXPECT_TRUE(Validate(validator, vs, "vert", out)) << s.name << (gles ? " (ES)" : " (desktop)") << ":\n"
                                                        << out;
      EXPECT_TRUE(Validate(validator, fs, "frag", out)) << s.name << (gles ? " (ES)" : " (desktop)") << ":\n"
                                                        << out;
    }
  }
}

TEST(RenderShaders, ValidatorCatchesWhatGles300Lacks) {
  // The check must be able to fail: a desktop-only construct is refused in the ES profile.
  const std::string validator = FindValidator();
  ASSERT_FALSE(validator.empty());
  const std::string desktopOnly =
      engine::Shaders::Compose("out vec4 c;\nvoid main() { c = vec4(gl_PrimitiveID); }\n", true);
  std::string out;
  EXPECT_FALSE(Validate(validator, desktopOnly, "frag", out));
}

}  // namespace
