#pragma once
// A road wheel about the x axis through its centre: tyre (sub-mesh 0) with rounded shoulders, and a
// rim (sub-mesh 1) with a dished face and five spokes on the +x side; meshkit::MirrorX gives the left side.
#include <memory>
#include <string>

#include "engine/core/Mesh.h"

namespace cargen {

class WheelMesh {
 public:
  static std::unique_ptr<engine::Mesh> Right(float radius, float width, const std::string& name);
};

}  // namespace cargen
