#pragma once
// Writes one car's files into an assets folder: its meshes (glTF with a .bin beside each) and
// parts list under meshes/cars/<Id>/, its template under templates/cars/, and the materials its
// parts use under materials/cars/. Nothing depends on the time or on iteration order, so the same
// parameters, defaults and tuning give the same bytes.
#include <string>
#include <vector>

#include "cargen/CarModel.h"
#include "cargen/CarParams.h"
#include "cargen/DesignerValues.h"
#include "meshkit/SoundRig.h"

namespace cargen {

struct CarReport {
  std::string id;
  size_t shellVertices = 0;
  size_t totalVertices = 0;
  size_t files = 0;
  size_t bytes = 0;
};

class CarGenerator {
 public:
  explicit CarGenerator(std::string assetsDir) : assets_(std::move(assetsDir)) {}

  // One car: `values` are its designer values (defaults with its tuning merged).
  bool Generate(const CarParams& params, const DesignerValues& values, CarReport& report, std::string& error);

  // Every <Id>.json in `carsDir` (sorted by name), or only `onlyId` when it is not empty: defaults from the
  // template `defaultsPath`, tuning from `tuningDir`/<Id>.json when that file exists.
  bool GenerateAll(const std::string& carsDir, const std::string& tuningDir, const std::string& defaultsPath,
                   const std::string& onlyId, std::vector<CarReport>& reports, std::string& error);

 private:
  // Each part's glTF and .bin into `folder` (relative to the assets), and a parts list when given;
  // files there from an older run that are not written now go.
  bool WriteMeshes(const std::string& folder, const std::vector<CarPart>& parts,
                   const engine::Json* partsList, CarReport& report, std::string& error);
  bool WriteTemplate(const std::string& path, const std::string& header, const engine::Json& json,
                     std::string& error);
  bool WriteMaterials(const std::vector<CarModel::MaterialFile>& materials, std::string& error);

  // The car's "Sounds" object from its CarSFX tuning; null when it names no engine family.
  bool Sounds(const DesignerValues& values, engine::Json& sounds, std::string& error);

  std::string assets_;
  meshkit::SoundRig sounds_;
  bool soundsLoaded_ = false;
};

}  // namespace cargen
