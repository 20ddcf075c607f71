#pragma once
// The best lap of each track and car, kept in the player's data folder as a replay file: the ghost
// that races beside the player is read from it, and a faster lap replaces it.
#include <string>

#include "game/ReplayFile.h"

namespace Zavrin {

// The player's data folder: where the preferences are kept.
std::string PlayerDataFolder();
// `<folder>/laps/<track>-<car>.json`, by the file names of the scene and the car's template.
std::string BestLapPath(const std::string& folder, const std::string& track, const std::string& car);

enum class BestLapResult { Kept, Slower, Failed };

// Keeps `lap` when there is no best lap for its track and car yet, when it is faster, or when the
// file there cannot be read (reported in the log and then replaced). `message` says what happened.
BestLapResult KeepBestLap(const std::string& path, const ReplayFile& lap, std::string& message);

}  // namespace Zavrin
