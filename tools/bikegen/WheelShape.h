#pragma once
// A wheel about the x axis through its centre: tyre (sub-mesh 0), rim with hub and, when asked, a
// brake disc or a pressed-steel dish (sub-mesh 1), and wire spokes (sub-mesh 2, only with spokes).
// Its outer face is +x; meshkit::MirrorX gives the wheel for the other side.
#include <memory>
#include <string>

#include "engine/core/Mesh.h"

namespace bikegen {

struct WheelDesign {
  float radius = 0.3f;
  float width = 0.12f;
  float rimRatio = 0.7f;  // rim radius over tyre radius
  int segments = 28;
  int spokes = 0;        // 0: a steel dish instead of spokes
  float discRadius = 0;  // brake disc on the outer side; 0 for none
};

class WheelShape {
 public:
  // Tyre profile points and hub segments: the vertex counts follow from them.
  static constexpr int kTyreProfile = 11;
  static constexpr int kHubSegments = 12;
  static constexpr int kSpokeSegments = 4;

  static std::unique_ptr<engine::Mesh> Build(const WheelDesign& design, const std::string& name);
};

}  // namespace bikegen
