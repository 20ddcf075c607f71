/*
 * Stores a lap as one JSON object and reads it back. Both ReadReplay overloads go through Read,
 * which checks syntax, then format version, then fields and pose count, then track and car. It
 * fills a local ReplayFile that reaches the caller only after the last check. WriteReplay flattens
 * a pose to position x, y, z and rotation x, y, z, w, and Read picks the numbers out by index, so
 * the two must change together.
 */
#include "game/ReplayFile.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Zavrin {

using nlohmann::json;

bool WriteReplay(const std::string& path, const ReplayFile& replay, std::string& error,
                 engine::FileSystem& fileSystem) {
  json poses = json::array();
  for (const ReplayPose& p : replay.poses)
    poses.push_back(
        {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w});
  // The format comes first so that a reader of any version finds it before anything else.
  const json doc = {
      {"format", ReplayFile::kFormat}, {"track", replay.track},     {"car", replay.car},
      {"seed", replay.seed},           {"lapTime", replay.lapTime}, {"frames", replay.poses.size()},
      {"poses", std::move(poses)},     {"input", replay.input}};
  // Written beside, on disk, and renamed over: a crash or a full disk mid-write leaves the old file
  // whole.
  const std::string temp = path + ".tmp";
  std::string why;
  // The rename is tried only after a successful write, so a partial temporary file never replaces
  // the old replay; `why` comes from whichever step failed.
  if (!fileSystem.WriteFile(temp, doc.dump() + '\n', why) || !fileSystem.Rename(temp, path, why)) {
    error = fmt::format("{}: cannot be written ({})", path, why);
    // A failed removal has its own string, so it cannot overwrite the reason already reported.
    std::string ignored;
    fileSystem.Remove(temp, ignored);
    return false;
  }
  return true;
}

namespace {

bool Read(const std::string& path, const std::string* track, const std::string* car, ReplayFile& out,
          std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = fmt::format("{}: no such replay", path);
    return false;
  }
  std::stringstream text;
  text << f.rdbuf();
  // With exceptions off, a syntax error or an empty file gives a discarded value, tested next.
  const json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = fmt::format("{}: truncated or damaged, not a replay", path);
    return false;
  }
  const auto format = doc.find("format");
  // The type is tested first because the get below is outside the try block, where a string such
  // as "1" would throw. 1.0 is a float to the parser and is refused too.
  if (format == doc.end() || !format->is_number_integer()) {
    error = fmt::format("{}: not a replay (no format version)", path);
    return false;
  }
  const int version = format->get<int>();
  if (version != ReplayFile::kFormat) {
    error = fmt::format("{}: replay format {} is {} than this game's {}; it is not read", path, version,
                        version < ReplayFile::kFormat ? "older" : "newer", ReplayFile::kFormat);
    return false;
  }
  ReplayFile r;
  // A missing key makes at() throw and a wrong type makes get() throw, so the one handler below
  // covers both.
  try {
    r.track = doc.at("track").get<std::string>();
    r.car = doc.at("car").get<std::string>();
    r.seed = doc.at("seed").get<uint64_t>();
    r.lapTime = doc.at("lapTime").get<float>();
    r.input = doc.at("input").get<std::string>();
    const size_t frames = doc.at("frames").get<size_t>();
    const json& poses = doc.at("poses");
    if (!poses.is_array() || poses.size() != frames) {
      error = fmt::format("{}: {} poses of {} frames: truncated", path, poses.is_array() ? poses.size() : 0,
                          frames);
      return false;
    }
    // Reserved only after the count check, so a false frame count cannot ask for memory the array
    // does not justify.
    r.poses.reserve(frames);
    for (const json& p : poses) {
      if (!p.is_array() || p.size() != 7) {
        error = fmt::format("{}: a pose is not seven numbers", path);
        return false;
      }
      r.poses.push_back({{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()},
                         {p[3].get<float>(), p[4].get<float>(), p[5].get<float>(), p[6].get<float>()}});
    }
  } catch (const json::exception& e) {
    error = fmt::format("{}: damaged replay ({})", path, e.what());
    return false;
  }
  // The overload without a track and car passes null for both, which skips this comparison.
  if (track && car && (r.track != *track || r.car != *car)) {
    error = fmt::format("{}: a replay of {} on {}, not of {} on {}", path, r.car, r.track, *car, *track);
    return false;
  }
  out = std::move(r);
  return true;
}

}  // namespace

bool ReadReplay(const std::string& path, const std::string& track, const std::string& car, ReplayFile& out,
                std::string& error) {
  return Read(path, &track, &car, out, error);
}

bool ReadReplay(const std::string& path, ReplayFile& out, std::string& error) {
  return Read(path, nullptr, nullptr, out, error);
}

}  // namespace Zavrin
