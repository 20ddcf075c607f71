#pragma once
#include <string>
#include <utility>
#include <vector>

#include "trackgen/GeneratedTrack.h"

namespace trackgen {

// Writes generated tracks into an assets folder: scenes/<name>.json and meshes/tracks/<name>/*.gltf
// (each with its .bin buffer beside it).
class TrackWriter {
 public:
  explicit TrackWriter(std::string assetsDir) : assets_(std::move(assetsDir)) {}

  // False with the reason in `error` when a file cannot be written.
  bool Write(const GeneratedTrack& track, std::string& error) const;
  // Writes each (path inside the assets folder, text) pair, making the folders on the way.
  bool WriteTexts(const std::vector<std::pair<std::string, std::string>>& files, std::string& error) const;
  // The scene file's text: the comment header, then the JSON.
  static std::string SceneText(const GeneratedTrack& track);

 private:
  std::string assets_;
};

}  // namespace trackgen
