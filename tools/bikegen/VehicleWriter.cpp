/*
 * Puts a generated vehicle on disk: meshes first, then a sweep of leftover mesh files, then
 * materials and the template. The list of written paths drives both the sweep and the final size
 * report. The first failed write ends the run, and files written before it stay.
 */
#include "bikegen/VehicleWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "engine/render/GltfWriter.h"
#include "meshkit/GeneratorFiles.h"
#include "meshkit/TemplateJson.h"

namespace bikegen {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool VehicleWriter::Write(const GeneratedVehicle& v, const std::string& header, WriteReport& report,
                          std::string& error) const {
  report = {};
  const fs::path folder = fs::path(assets_) / v.meshFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = fmt::format("{}: cannot be created: {}", folder.string(), ec.message());
    return false;
  }
  std::vector<fs::path> written;
  for (const VehiclePart& part : v.parts) {
    // Sub-meshes and materials are paired by position, so their numbers must agree.
    if (part.materials.size() != static_cast<size_t>(part.mesh->SubMeshCount())) {
      error = fmt::format("{}: {} sub-meshes but {} materials", part.file, part.mesh->SubMeshCount(),
                          part.materials.size());
      return false;
    }
    engine::GltfWriteOptions options;
    options.embedBuffer = false;
    const fs::path file = folder / part.file;
    if (!engine::WriteGltf(*part.mesh, file.string(), error, options)) return false;
    written.push_back(file);
    // The buffer is not embedded, so "Frame.gltf" comes with "Frame.bin"; without this entry the
    // sweep would delete it.
    written.push_back(folder / (file.stem().string() + ".bin"));
    report.vertices += part.mesh->VertexCount();
  }
  // Paths are compared as they are spelt, which works because both sides start from the same
  // folder value.
  const std::set<fs::path> keep(written.begin(), written.end());
  std::vector<fs::path> stale;
  // Names are collected first, so nothing is deleted while the folder is being listed.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && !keep.count(e.path())) stale.push_back(e.path());
  std::sort(stale.begin(), stale.end());
  for (const fs::path& f : stale) fs::remove(f, ec);

  for (const MaterialFile& m : v.materials) {
    if (!meshkit::WriteTextFile((fs::path(assets_) / m.path).string(), m.text, error)) return false;
    written.push_back(fs::path(assets_) / m.path);
  }
  const fs::path templatePath = fs::path(assets_) / v.templatePath;
  if (!meshkit::WriteTextFile(fs::path(templatePath).string(),
                              meshkit::TemplateJson::TemplateText(header, v.templateJson), error))
    return false;
  written.push_back(templatePath);
  // Sizes are read back from disk; a mesh counts as two files.
  for (const fs::path& f : written) {
    const size_t size = static_cast<size_t>(fs::file_size(f, ec));
    ++report.files;
    report.bytes += size;
    report.largestFile = std::max(report.largestFile, size);
  }
  return true;
}

}  // namespace bikegen
