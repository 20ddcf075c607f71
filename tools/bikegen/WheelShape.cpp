#include "bikegen/WheelShape.h"

#include <cmath>
#include <vector>

#include "meshkit/MeshBuilder.h"

namespace bikegen {

using engine::Vector2;
using engine::Vector3;

std::unique_ptr<engine::Mesh> WheelShape::Build(const WheelDesign& w, const std::string& name) {
  const float r = w.radius, hw = 0.5f * w.width, rr = r * w.rimRatio, wall = r - rr;
  const float lip = 0.8f * hw, bed = rr - 0.015f;
  meshkit::MeshBuilder b;

  // Tyre: a rounded section from bead to bead, widest a little below the tread.
  b.BeginSubMesh();
  const float shape[kTyreProfile][2] = {{-0.8f, 0.0f},  {-1.0f, 0.25f}, {-1.0f, 0.5f}, {-0.9f, 0.72f},
                                        {-0.65f, 0.9f}, {0.0f, 1.0f},   {0.65f, 0.9f}, {0.9f, 0.72f},
                                        {1.0f, 0.5f},   {1.0f, 0.25f},  {0.8f, 0.0f}};
  std::vector<Vector2> tyre;
  for (const auto& p : shape) tyre.push_back({p[0] * hw, rr + p[1] * wall});
  b.Lathe({0, 0, 0}, tyre, w.segments);

  // Rim: the bed seen from the axle, its two side lips, the hub; a disc or a dish on the outside.
  b.BeginSubMesh();
  b.Lathe({0, 0, 0}, {{-lip, bed}, {lip, bed}}, w.segments, false);
  b.Lathe({0, 0, 0}, {{lip, bed}, {lip, rr}}, w.segments, false);
  b.Lathe({0, 0, 0}, {{-lip, rr}, {-lip, bed}}, w.segments, false);
  const float hub = std::fmin(0.05f, 0.2f * rr);
  b.Tube({-0.45f * hw - 0.01f, 0, 0}, {0.45f * hw + 0.01f, 0, 0}, hub, kHubSegments);
  if (w.discRadius > 0) {
    const float x = 0.45f * hw + 0.02f, inner = 0.55f * w.discRadius;
    b.Lathe({0, 0, 0}, {{x, inner}, {x, w.discRadius}}, w.segments, false);
    b.Lathe({0, 0, 0}, {{x - 0.006f, inner}, {x - 0.006f, w.discRadius}}, w.segments, true);
  }
  if (w.spokes == 0) {
    b.Lathe({0, 0, 0}, {{lip, bed}, {0.35f * hw, 0.62f * rr}, {0.4f * hw, 0.3f * rr}, {0.45f * hw, 0.001f}},
            w.segments);
    b.Lathe({0, 0, 0}, {{-0.3f * hw, 0.001f}, {-0.3f * hw, bed}}, w.segments);
  } else {
    // Tangent-laced spokes from the hub's two flanges to the middle of the rim bed.
    b.BeginSubMesh();
    constexpr double kPi = 3.14159265358979323846;
    for (int k = 0; k < w.spokes; ++k) {
      const double a = 2 * kPi * k / w.spokes;
      const double lead = (k % 2 == 0 ? 1 : -1) * 0.35;  // spokes leave the hub at an angle
      const float side = (k / 2) % 2 == 0 ? 1.0f : -1.0f;
      const Vector3 from{side * 0.35f * hw, hub * static_cast<float>(std::cos(a + lead)),
                         hub * static_cast<float>(std::sin(a + lead))};
      const Vector3 to{0, bed * static_cast<float>(std::cos(a)), bed * static_cast<float>(std::sin(a))};
      b.Tube(from, to, 0.004f, kSpokeSegments, false);
    }
  }
  return b.Finish(name);
}

}  // namespace bikegen
