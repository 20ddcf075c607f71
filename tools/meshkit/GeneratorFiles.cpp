/*
 * Reads a whole file as JSON and writes a whole text file, turning each failure into one message
 * that begins with the path.
 */
#include "meshkit/GeneratorFiles.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace meshkit {

engine::LoadResult<engine::Json> ReadJsonFile(const std::string& path) {
  using Result = engine::LoadResult<engine::Json>;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Result::Fail(fmt::format("{}: cannot be read", path));
  std::stringstream text;
  text << in.rdbuf();
  Result parsed = engine::ParseJson(text.str());
  if (!parsed) return Result::Fail(fmt::format("{}: malformed JSON at {}", path, parsed.Error()));
  return parsed;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffered text, so an error that shows only then is caught below. A folder
  // that could not be made fails the open and ends in the same test.
  out.close();
  if (!out) {
    error = fmt::format("{}: cannot be written", path);
    return false;
  }
  return true;
}

}  // namespace meshkit
