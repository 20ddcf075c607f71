/*
 * Stores one replay file per track and car, and decides whether a new lap replaces it by reading
 * the old file back and comparing lap times.
 */
#include "game/BestLaps.h"

#include <fmt/format.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace Zavrin {

namespace fs = std::filesystem;

std::string PlayerDataFolder() {
  const fs::path prefs = engine::PreferenceStore::DefaultPath();
  // A bare file name has no parent path, so the current directory is used.
  return prefs.has_parent_path() ? prefs.parent_path().string() : std::string(".");
}

std::string BestLapPath(const std::string& folder, const std::string& track, const std::string& car) {
  // Only the stems count: track "scenes/Oval.scene" with car "cars/Red.car" gives
  // laps/Oval-Red.json.
  return (fs::path(folder) / "laps" /
          fmt::format("{}-{}.json", fs::path(track).stem().string(), fs::path(car).stem().string()))
      .string();
}

BestLapResult KeepBestLap(const std::string& path, const ReplayFile& lap, std::string& message) {
  // Receives file system errors that would otherwise be thrown; an exists check that fails reads
  // as no best lap.
  std::error_code ec;
  if (fs::exists(path, ec)) {
    ReplayFile best;
    std::string error;
    if (ReadReplay(path, lap.track, lap.car, best, error)) {
      // An equal time counts as Slower, so the earlier lap stays: 61.5 s against 61.5 s is not
      // kept.
      if (best.lapTime <= lap.lapTime) {
        message = fmt::format("{}: {:.3f} s is not faster than the best lap, {:.3f} s", path, lap.lapTime,
                              best.lapTime);
        return BestLapResult::Slower;
      }
    } else {
      // A damaged best lap must not stop the player keeping a new one.
      engine::log::Error("Best lap: {}; it is replaced", error);
    }
  }
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::string error;
  if (!WriteReplay(path, lap, error)) {
    message = error;
    return BestLapResult::Failed;
  }
  message = fmt::format("{}: best lap {:.3f} s kept", path, lap.lapTime);
  return BestLapResult::Kept;
}

}  // namespace Zavrin
