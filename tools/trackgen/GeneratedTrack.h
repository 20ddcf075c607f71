#pragma once
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "trackgen/TrackMesh.h"

namespace trackgen {

// One generated scene: its file (scenes/<name>.json) and its meshes (meshes/tracks/<name>/).
struct GeneratedTrack {
  std::string name;
  std::string comment;  // the scene file's header, one line per entry
  engine::Json scene;
  std::vector<TrackMesh> meshes;
  std::string error;  // a broken placement rule; the track is not written

  std::string MeshPath(const std::string& mesh) const {
    return "meshes/tracks/" + name + "/" + mesh + ".gltf";
  }
};

}  // namespace trackgen
