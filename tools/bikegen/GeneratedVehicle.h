#pragma once
// What a vehicle model hands to the writer: its meshes with the materials each sub-mesh wears, the
// material files, and the template that puts them together.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/core/Mesh.h"

namespace bikegen {

struct VehiclePart {
  std::string file;  // mesh file in the vehicle's mesh folder, e.g. "Frame.gltf"
  std::unique_ptr<engine::Mesh> mesh;
  std::vector<std::string> materials;  // asset path per sub-mesh
};

struct MaterialFile {
  std::string path;  // relative to the assets folder
  std::string text;
};

struct GeneratedVehicle {
  std::string meshFolder;    // relative to the assets folder, e.g. "meshes/bike/Motorbike"
  std::string templatePath;  // relative to the assets folder
  std::vector<VehiclePart> parts;
  std::vector<MaterialFile> materials;
  engine::Json templateJson;

  const VehiclePart* Find(const std::string& file) const {
    for (const VehiclePart& p : parts)
      if (p.file == file) return &p;
    return nullptr;
  }
};

}  // namespace bikegen
