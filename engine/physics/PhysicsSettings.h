#pragma once
// Project-wide physics settings: gravity, which of the 32 layers collide with which, and whether
// queries hit triggers by default. Read from settings/physics.json in the assets folder when the
// project has one:
//   {"gravity": [0, -9.81, 0], "ignoredLayerPairs": [[8, 9], [8, 8]], "queriesHitTriggers": true}
// Every key is optional; a missing file means the defaults.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/LoadResult.h"
#include "engine/core/Vector3.h"

namespace engine {

class FileSystem;

struct PhysicsSettings {
  static constexpr const char* kProjectFile = "settings/physics.json";  // in the assets folder
  static constexpr int kLayerCount = 32;

  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;

  PhysicsSettings();

  bool LayersCollide(int a, int b) const;
  // Symmetric: ignoring (a, b) also ignores (b, a). Layers outside 0..31 are refused (logged).
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  // Bit j set when `layer` collides with layer j.
  uint32_t CollisionMask(int layer) const { return masks_[layer & 31]; }

  // Parses the settings file format; the reason on bad input.
  static LoadResult<PhysicsSettings> Parse(std::string_view json);
  // The settings in `path`, or the defaults when there is no such file. A file that does not parse
  // is logged and gives the defaults.
  static PhysicsSettings Load(FileSystem& fs, const std::string& path);

  // What new worlds start with: loaded from kProjectFile in AssetPaths::DefaultRoot() on first use
  // unless the game set them first.
  static const PhysicsSettings& Project();
  static void SetProject(const PhysicsSettings& settings);
  // The project's settings from another assets folder (the game's --assets).
  static void LoadProject(const std::string& assetsRoot);

 private:
  uint32_t masks_[kLayerCount];
};

}  // namespace engine
