/*
 * Locates the assets folder and brings asset paths into one textual form. Only the root search
 * touches the disk; Normalize and Extension work on characters alone, so they say nothing about
 * whether a file exists. The environment value and the final "assets" fallback are returned
 * without the settings/ check that the other candidates must pass.
 */
#include "engine/assets/AssetPaths.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {
bool HasSettings(const fs::path& folder) {
  std::error_code ec;
  return fs::is_directory(folder / "settings", ec);
}
}  // namespace

std::string AssetPaths::DefaultRoot() {
  if (const char* env = std::getenv("ZAVRIN_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p = exe.parent_path(); !p.empty(); p = p.parent_path()) {
      if (HasSettings(p / "assets")) return (p / "assets").string();
      // The parent of "/" is "/" again, so without this break the walk would never end.
      if (p == p.root_path()) break;
    }
  }
  // This file sits in <source>/engine/assets/.
  const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
  if (HasSettings(source)) return source.string();
  return "assets";
}

bool AssetPaths::Normalize(std::string_view path, std::string& out, std::string& reason) {
  out.clear();
  if (path.empty()) {
    reason = "the path is empty";
    return false;
  }
  if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) {
    reason = "absolute paths are refused: asset paths are relative to the assets folder";
    return false;
  }
  size_t start = 0;
  // With "a/" the last turn starts at the end of the text, finds an empty part and skips it.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    // Steps before the ".." are already written: "a/../b" fails with "a" in `out`, so callers must
    // go by the result.
    if (part == "..") {
      reason = "\"..\" is refused: the path would leave the assets folder";
      return false;
    }
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    start = end + 1;
  }
  if (out.empty()) {
    reason = "the path names no file";
    return false;
  }
  return true;
}

std::string AssetPaths::Extension(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string ext(path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace engine
