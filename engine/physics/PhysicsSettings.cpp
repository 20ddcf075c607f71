/*
 * Turns a settings file into a validated value and keeps one project-wide copy of it. Load reads
 * the bytes and hands them to Parse, and a file that cannot be read or parsed ends as logged
 * defaults. The result lands in a single function-local slot, filled either by SetProject or by
 * the first call to Project. The layer rules are 32 rows of 32 bits that IgnoreLayerCollision
 * keeps symmetric.
 */
#include "engine/physics/PhysicsSettings.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/assets/AssetPaths.h"
#include "engine/core/FileSystem.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace engine {

// With all bits set, every layer meets every layer, itself included, until a pair is ignored.
PhysicsSettings::PhysicsSettings() {
  for (uint32_t& m : masks_) m = ~0u;
}

bool PhysicsSettings::LayersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (masks_[a] >> b) & 1u;
}

void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log::Error("Layer pair ({}, {}) refused: layers run from 0 to 31", a, b);
    return;
  }
  if (ignore) {
    // Both rows change so that the order of arguments to LayersCollide never matters. Ignoring (8,
    // 9) clears bit 9 of row 8 and bit 8 of row 9; ignoring (8, 8) clears the same bit twice.
    masks_[a] &= ~(1u << b);
    masks_[b] &= ~(1u << a);
  } else {
    masks_[a] |= 1u << b;
    masks_[b] |= 1u << a;
  }
}

LoadResult<PhysicsSettings> PhysicsSettings::Parse(std::string_view json) {
  using Result = LoadResult<PhysicsSettings>;
  nlohmann::json doc;
  if (std::string syntax; !ParseJsonLimited(json, doc, syntax, /*comments=*/false))
    return Result::Fail("not valid JSON: " + syntax);
  if (!doc.is_object()) return Result::Fail("not a JSON object");
  // Starts from the defaults, so an absent key keeps its value. A failure returns before this copy
  // gets out, so no half-read settings reach the caller.
  PhysicsSettings s;
  if (auto it = doc.find("gravity"); it != doc.end()) {
    auto finite = [](const nlohmann::json& v) {
      // Compared as double before narrowing to float: 1e39 is a valid JSON number but would not
      // fit, so it is refused here.
      return v.is_number() && std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
    };
    if (!it->is_array() || it->size() != 3 || !finite((*it)[0]) || !finite((*it)[1]) || !finite((*it)[2]))
      return Result::Fail("\"gravity\" must be an array of 3 numbers");
    s.gravity = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  }
  if (auto it = doc.find("queriesHitTriggers"); it != doc.end()) {
    if (!it->is_boolean()) return Result::Fail("\"queriesHitTriggers\" must be true or false");
    s.queriesHitTriggers = it->get<bool>();
  }
  if (auto it = doc.find("ignoredLayerPairs"); it != doc.end()) {
    if (!it->is_array()) return Result::Fail("\"ignoredLayerPairs\" must be an array of [a, b] pairs");
    for (const auto& pair : *it) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
          !pair[1].is_number_integer())
        return Result::Fail("\"ignoredLayerPairs\" must be an array of [a, b] pairs");
      int a = 0, b = 0;
      if (!JsonInt(pair[0], 0, kLayerCount - 1, a) || !JsonInt(pair[1], 0, kLayerCount - 1, b))
        return Result::Fail(fmt::format("layer pair [{}, {}] is out of range 0..31", JsonExcerpt(pair[0]),
                                        JsonExcerpt(pair[1])));
      s.IgnoreLayerCollision(a, b);
    }
  }
  return Result::Ok(s);
}

PhysicsSettings PhysicsSettings::Load(FileSystem& fs, const std::string& path) {
  if (!fs.Exists(path)) return PhysicsSettings{};
  std::string bytes, error;
  if (!fs.ReadFile(path, bytes, error)) {
    log::Error("Physics settings {}: {}; using the defaults", path, error);
    return PhysicsSettings{};
  }
  LoadResult<PhysicsSettings> parsed = Parse(bytes);
  if (!parsed) {
    log::Error("Physics settings {}: {}; using the defaults", path, parsed.Error());
    return PhysicsSettings{};
  }
  return parsed.Value();
}

namespace {
// The optional tells "not set yet" apart from "set to the defaults", which Project needs in order
// to load at most once.
std::optional<PhysicsSettings>& ProjectSlot() {
  static std::optional<PhysicsSettings> slot;
  return slot;
}
}  // namespace

const PhysicsSettings& PhysicsSettings::Project() {
  auto& slot = ProjectSlot();
  // Skipped when SetProject or LoadProject ran first, so the default folder is then not read at
  // all.
  if (!slot) slot = Load(FileSystem::Real(), AssetPaths::DefaultRoot() + "/" + kProjectFile);
  return *slot;
}

void PhysicsSettings::SetProject(const PhysicsSettings& settings) { ProjectSlot() = settings; }

void PhysicsSettings::LoadProject(const std::string& assetsRoot) {
  SetProject(Load(FileSystem::Real(), assetsRoot + "/" + kProjectFile));
}

}  // namespace engine
