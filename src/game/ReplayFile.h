#pragma once
// A recorded lap on disk: which track and car it belongs to, the input that drove it (the input-script
// text, so it plays back through the same path as any script) and the car's pose every physics step
// (what a ghost shows). The format is versioned: a file of another version, a truncated one or one
// for another track or car is refused with a message naming the file, never read in part.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

struct ReplayPose {
  engine::Vector3 position;
  engine::Quaternion rotation;
};

struct ReplayFile {
  static constexpr int kFormat = 1;  // raise on any change to what is written

  std::string track;  // the scene, as loaded ("scenes/RaceTrack.json")
  std::string car;    // the car's template ("templates/cars/Hatchback.json")
  uint64_t seed = 0;  // of the simulation's random stream
  float lapTime = 0;  // seconds
  std::string input;  // input-script text, its end line included
  std::vector<ReplayPose> poses;
};

// False with the reason when the file cannot be written. Written to a file beside and renamed over
// the old one, so a crash mid-write never leaves half a replay.
bool WriteReplay(const std::string& path, const ReplayFile& replay, std::string& error,
                 engine::FileSystem& fileSystem = engine::FileSystem::Real());
// Reads a replay for this track and car. False with a message naming the file when it is missing,
// truncated or damaged, of another format version, or for another track or car; `out` is then left
// as it was.
bool ReadReplay(const std::string& path, const std::string& track, const std::string& car, ReplayFile& out,
                std::string& error);
// The same for whatever track and car the file names (a replay opened from the command line).
bool ReadReplay(const std::string& path, ReplayFile& out, std::string& error);

}  // namespace Zavrin
