/*
 * Turns a finished track into files under the assets folder. Each mesh goes out first as glTF,
 * then the scene text that follows from the track's comment and JSON. Folders are made on the way
 * with their error code ignored, because a folder that could not be made shows up when the file
 * inside it fails to open. The first failure stops the work, and files already written stay.
 */
#include "trackgen/TrackWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/GltfWriter.h"

namespace trackgen {

namespace fs = std::filesystem;

std::string TrackWriter::SceneText(const GeneratedTrack& track) {
  std::string text;
  std::istringstream lines(track.comment);
  // Each line of the comment gets its own prefix, so a comment of several lines stays a comment
  // throughout; an empty one adds nothing before the JSON.
  for (std::string line; std::getline(lines, line);) text += "// " + line + "\n";
  return text + engine::DumpJson(track.scene);
}

bool TrackWriter::WriteTexts(const std::vector<std::pair<std::string, std::string>>& files,
                             std::string& error) const {
  for (const auto& [relative, text] : files) {
    const fs::path path = fs::path(assets_) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) {
      error = path.string() + ": cannot write";
      return false;
    }
  }
  return true;
}

bool TrackWriter::Write(const GeneratedTrack& track, std::string& error) const {
  std::error_code ec;
  const fs::path meshDir = fs::path(assets_) / "meshes" / "tracks" / track.name;
  fs::create_directories(meshDir, ec);
  fs::create_directories(fs::path(assets_) / "scenes", ec);
  for (const TrackMesh& mesh : track.meshes) {
    engine::GltfWriteOptions options;
    options.embedBuffer = false;
    for (size_t i = 0; i < mesh.Materials().size(); ++i) {
      engine::GltfMaterial m;
      m.name = fs::path(mesh.Materials()[i]).stem().string();
      m.metalness = 0;
      options.materials.push_back(m);
      // Sub-mesh i takes material i, which holds because Build() keeps its sub-meshes in the order
      // of Materials().
      options.subMeshMaterial.push_back(static_cast<int>(i));
    }
    const std::string path = (meshDir / (mesh.Name() + ".gltf")).string();
    if (!engine::WriteGltf(*mesh.Build(), path, error, options)) {
      error = path + ": " + error;
      return false;
    }
  }
  const fs::path scene = fs::path(assets_) / "scenes" / (track.name + ".json");
  std::ofstream file(scene, std::ios::binary);
  file << SceneText(track);
  if (!file) {
    error = scene.string() + ": cannot write";
    return false;
  }
  return true;
}

}  // namespace trackgen
