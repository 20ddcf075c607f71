#pragma once
// Every sound the game ships, in a fixed order, and their index file.
#include <string>
#include <vector>

#include "soundgen/SoundClip.h"

namespace soundgen {

class SoundLibrary {
 public:
  static std::vector<SoundClip> Build();
  // The index (sounds/sounds.json): each clip's file, rate, length, loop flag and, for engine loops,
  // base rpm and cylinders; then the engine families with their vehicles and clips.
  static std::string Index(const std::vector<SoundClip>& clips);
  // Writes <assetsDir>/sounds/<name>.wav for every clip and <assetsDir>/sounds/sounds.json; false
  // (logged) on the first file that cannot be written.
  static bool Write(const std::string& assetsDir, const std::vector<SoundClip>& clips);
};

}  // namespace soundgen
