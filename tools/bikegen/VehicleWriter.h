#pragma once
// Writes a generated vehicle into an assets folder: each mesh as glTF with its .bin beside it in the
// vehicle's own mesh folder, the material files and the template. Nothing depends on the time or on
// the order a folder lists its files, so the same parameters give the same bytes. Files an older run
// left in the vehicle's mesh folder that this run does not write are removed (a part that went away
// must not linger); nothing outside that folder is touched.
#include <string>

#include "bikegen/GeneratedVehicle.h"

namespace bikegen {

struct WriteReport {
  size_t vertices = 0;
  size_t files = 0;
  size_t bytes = 0;
  size_t largestFile = 0;
};

class VehicleWriter {
 public:
  explicit VehicleWriter(std::string assetsDir) : assets_(std::move(assetsDir)) {}

  bool Write(const GeneratedVehicle& vehicle, const std::string& header, WriteReport& report,
             std::string& error) const;

 private:
  std::string assets_;
};

}  // namespace bikegen
