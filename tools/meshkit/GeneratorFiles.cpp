/*
 * File reading and writing that reports failure through a bool and a message starting with the
 * path.
 */
#include "meshkit/GeneratorFiles.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace meshkit {

bool ReadJsonFile(const std::string& path, engine::Json& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot be read", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string reason;
  if (!engine::ParseJson(text.str(), out, reason)) {
    error = fmt::format("{}: malformed JSON at {}", path, reason);
    return false;
  }
  return true;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  // A folder that cannot be made does not throw; `ec` goes unread because opening the file then
  // fails and is reported below.
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, so a write that fails only when the buffer is flushed still counts as
  // an error.
  out.close();
  if (!out) {
    error = fmt::format("{}: cannot be written", path);
    return false;
  }
  return true;
}

}  // namespace meshkit
