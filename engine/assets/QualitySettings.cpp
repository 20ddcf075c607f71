/*
 * Holds the list of graphics levels, the current index, a mobile flag and a change counter in one
 * state that the static methods share. A load parses the text, checks each level into a local list
 * and finds the starting level before it touches that state, so a failed load changes nothing. The
 * counter rises when the list is replaced or another level is chosen, which lets a caller compare
 * numbers instead of levels. The mobile flag is read only during a load, so it has to be set
 * before one.
 */
#include "engine/assets/QualitySettings.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/AssetPaths.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The list must not be empty and the current index must lie inside it, because Current() indexes
// without a check. Code that replaces the list therefore sets the index as well.
struct State {
  std::vector<QualityLevel> levels;
  int current = 0;
  uint64_t version = 1;
  bool mobile = false;
};

// The values follow the order in which QualityLevel declares its fields, so a field inserted in
// the middle there shifts the ones here. Medium and High leave out the last value and get
// surfaceDetail's default of 1, while Low sets it to 0.
std::vector<QualityLevel> BuiltIn() {
  return {{"Low", 0.75f, false, 1024, 40.0f, 0, 400, 8, 0, 0},
          {"Medium", 1.0f, true, 1024, 60.0f, 2, 1000, 16, 2},
          {"High", 1.0f, true, 2048, 80.0f, 4, 2000, 32, 3}};
}

// Built on the first call, so levels can be asked for before any file is loaded. It starts at
// index 2, "High".
State& S() {
  static State state = [] {
    State s;
    s.levels = BuiltIn();
    s.current = 2;
    return s;
  }();
  return state;
}

// v & (v - 1) clears the lowest set bit, which leaves 0 only if it was the sole one: 1024 & 1023
// is 0, but 1536 & 1535 is 1024. Zero and negative values are refused first.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Reads one level; every key is optional except the name.
bool ReadLevel(const nlohmann::json& j, QualityLevel& out, std::string& error) {
  // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
  // so contains() has to come first.
  if (!j.is_object() || !j.contains("name") || !j["name"].is_string() ||
      j["name"].get<std::string>().empty()) {
    error = "every level needs a non-empty \"name\"";
    return false;
  }
  out.name = j["name"].get<std::string>();
  // A missing key counts as success and leaves the field at the default from QualityLevel. The
  // name is read before this because the messages quote it.
  auto number = [&](const char* key, float& field) {
    if (!j.contains(key)) return true;
    // The bound keeps the cast to float in range: 3e38 passes, 1e39 is an error.
    if (!j[key].is_number() || !(std::abs(j[key].get<double>()) <= std::numeric_limits<float>::max())) {
      error = fmt::format("level \"{}\": \"{}\" must be a number", out.name, key);
      return false;
    }
    field = static_cast<float>(j[key].get<double>());
    return true;
  };
  // Whole numbers only: a fraction or a value past an int's range is an error, not a conversion.
  auto integer = [&](const char* key, int& field) {
    if (!j.contains(key)) return true;
    if (!JsonInt(j[key], std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), field)) {
      error = fmt::format("level \"{}\": \"{}\" must be a number, whole and in range, found {}", out.name,
                          key, JsonExcerpt(j[key]));
      return false;
    }
    return true;
  };
  // The chain stops at the first bad key, so the error describes that one. The range checks below
  // run only once all the numbers have been read.
  if (!number("resolutionScale", out.resolutionScale) || !integer("shadowMapSize", out.shadowMapSize) ||
      !number("shadowDistance", out.shadowDistance) || !integer("msaaSamples", out.msaaSamples) ||
      !integer("particleBudget", out.particleBudget) || !integer("lightBudget", out.lightBudget) ||
      !integer("skyDetail", out.skyDetail) || !integer("surfaceDetail", out.surfaceDetail))
    return false;
  if (j.contains("shadows")) {
    if (!j["shadows"].is_boolean()) {
      error = fmt::format("level \"{}\": \"shadows\" must be true or false", out.name);
      return false;
    }
    out.shadows = j["shadows"].get<bool>();
  }
  if (!(out.resolutionScale >= 0.25f && out.resolutionScale <= 2.0f)) {
    error = fmt::format("level \"{}\": resolutionScale {} is outside 0.25..2", out.name, out.resolutionScale);
    return false;
  }
  // The range needs its own test, since 128 and 16384 are powers of two as well.
  if (!IsPowerOfTwo(out.shadowMapSize) || out.shadowMapSize < 256 || out.shadowMapSize > 8192) {
    error = fmt::format("level \"{}\": shadowMapSize {} is not a power of two in 256..8192", out.name,
                        out.shadowMapSize);
    return false;
  }
  if (out.msaaSamples != 0 && out.msaaSamples != 2 && out.msaaSamples != 4 && out.msaaSamples != 8) {
    error = fmt::format("level \"{}\": msaaSamples {} is not 0, 2, 4 or 8", out.name, out.msaaSamples);
    return false;
  }
  if (out.lightBudget < 0 || out.lightBudget > 32) {
    error = fmt::format("level \"{}\": lightBudget {} is not within 0..32", out.name, out.lightBudget);
    return false;
  }
  if (out.skyDetail < 0 || out.skyDetail > 6) {
    error = fmt::format("level \"{}\": skyDetail {} is not within 0..6", out.name, out.skyDetail);
    return false;
  }
  if (out.surfaceDetail < 0 || out.surfaceDetail > 1) {
    error = fmt::format("level \"{}\": surfaceDetail {} is not 0 or 1", out.name, out.surfaceDetail);
    return false;
  }
  if (out.particleBudget < 0 || !(out.shadowDistance > 0.0f)) {
    error = fmt::format("level \"{}\": particleBudget must be >= 0 and shadowDistance > 0", out.name);
    return false;
  }
  return true;
}

}  // namespace

bool QualitySettings::LoadFromText(std::string_view text, std::string& error) {
  nlohmann::json j;
  std::string syntax;
  if (!ParseJsonLimited(text, j, syntax, /*comments=*/true)) {
    error = "the quality file is not valid JSON: " + syntax;
    return false;
  }
  if (!j.is_object() || !j.contains("levels") || !j["levels"].is_array() || j["levels"].empty()) {
    error = "the quality file needs a non-empty \"levels\" list";
    return false;
  }
  std::vector<QualityLevel> levels;
  for (const auto& item : j["levels"]) {
    QualityLevel level;
    if (!ReadLevel(item, level, error)) return false;
    // Names must be unique because IndexOf and the starting-level keys find a level by name alone.
    for (const auto& other : levels)
      if (other.name == level.name) {
        error = fmt::format("level \"{}\" is listed twice", level.name);
        return false;
      }
    levels.push_back(std::move(level));
  }
  // The starting level: "defaultMobile" on phones, else "default", else the last (best) one.
  int start = static_cast<int>(levels.size()) - 1;
  const char* key = S().mobile && j.contains("defaultMobile") ? "defaultMobile" : "default";
  if (j.contains(key)) {
    if (!j[key].is_string()) {
      error = fmt::format("\"{}\" must name a level", key);
      return false;
    }
    const std::string name = j[key].get<std::string>();
    // Once the key is present, the fallback to the last level no longer applies: a name that
    // matches nothing fails the load.
    start = -1;
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i].name == name) start = static_cast<int>(i);
    if (start < 0) {
      error = fmt::format("\"{}\" names \"{}\", which is not a level", key, name);
      return false;
    }
  }
  State& s = S();
  // Everything has been checked by now, so list and index change together. References from Level()
  // or Current() point into the old list and must not be kept across a load.
  s.levels = std::move(levels);
  s.current = start;
  ++s.version;
  return true;
}

bool QualitySettings::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = fmt::format("\"{}\" could not be opened", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (!LoadFromText(text.str(), error)) {
    // The new string is complete before it is assigned, so the old error can be part of its own
    // replacement.
    error = fmt::format("\"{}\": {}", path, error);
    return false;
  }
  return true;
}

// A file that is missing, malformed or holds one invalid level ends the same way: the reason is
// logged and the built-in set replaces the whole list.
void QualitySettings::LoadDefault() {
  std::string error;
  if (!Load(AssetPaths::DefaultRoot() + "/settings/quality.json", error)) {
    log::Error("Quality levels: {}; using the built-in levels", error);
    UseBuiltIn();
  }
}

void QualitySettings::UseBuiltIn() {
  State& s = S();
  s.levels = BuiltIn();
  s.current = static_cast<int>(s.levels.size()) - 1;
  ++s.version;
}

int QualitySettings::LevelCount() { return static_cast<int>(S().levels.size()); }

const QualityLevel& QualitySettings::Level(int index) {
  const auto& levels = S().levels;
  // An index outside the list yields the current level, so the caller gets a usable reference in
  // either case.
  if (index < 0 || index >= static_cast<int>(levels.size())) return levels[static_cast<size_t>(S().current)];
  return levels[static_cast<size_t>(index)];
}

const QualityLevel& QualitySettings::Current() { return S().levels[static_cast<size_t>(S().current)]; }
int QualitySettings::CurrentIndex() { return S().current; }

bool QualitySettings::SetLevel(int index) {
  State& s = S();
  if (index < 0 || index >= static_cast<int>(s.levels.size())) {
    log::Error("Quality level {} does not exist (0..{})", index, s.levels.size() - 1);
    return false;
  }
  // Choosing the level that is already current succeeds but leaves the version alone, so nobody
  // rebuilds for nothing.
  if (s.current != index) {
    s.current = index;
    ++s.version;
  }
  return true;
}

int QualitySettings::IndexOf(std::string_view name) {
  const auto& levels = S().levels;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].name == name) return static_cast<int>(i);
  return -1;
}

bool QualitySettings::SetLevel(std::string_view name) {
  const int index = IndexOf(name);
  if (index < 0) {
    log::Error("Quality level \"{}\" does not exist", name);
    return false;
  }
  // The overload by index does the change, so both ways of choosing follow the same version rule.
  return SetLevel(index);
}

uint64_t QualitySettings::Version() { return S().version; }

// Only stores the flag. The current level stays as it is until the next load picks its starting
// level.
void QualitySettings::SetMobile(bool mobile) { S().mobile = mobile; }

}  // namespace engine
