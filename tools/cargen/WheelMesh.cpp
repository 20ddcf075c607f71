#include "cargen/WheelMesh.h"

#include "engine/core/Quaternion.h"
#include "meshkit/MeshBuilder.h"

namespace cargen {

using engine::Vector3;

std::unique_ptr<engine::Mesh> WheelMesh::Right(float radius, float width, const std::string& name) {
  const float r = radius, hw = 0.5f * width;
  const float rim = r * 0.68f, shoulder = 0.35f * hw;
  meshkit::MeshBuilder b;
  // Tyre: inner sidewall, rounded shoulders, tread, outer sidewall (right wheel: outside is +x).
  b.BeginSubMesh();
  b.Lathe({0, 0, 0},
          {{-hw + 0.01f, rim},
           {-hw, rim + 0.3f * (r - rim)},
           {-hw, r - shoulder},
           {-hw + 0.3f * shoulder, r - 0.3f * shoulder},
           {-hw + shoulder, r},
           {hw - shoulder, r},
           {hw - 0.3f * shoulder, r - 0.3f * shoulder},
           {hw, r - shoulder},
           {hw, rim + 0.3f * (r - rim)},
           {hw - 0.01f, rim}},
          48);
  // Rim: the barrel seen through the spokes, a dished face, five spokes and a back plate.
  b.BeginSubMesh();
  b.Lathe({0, 0, 0}, {{-hw + 0.01f, rim}, {hw - 0.01f, rim}}, 48, false);
  b.Lathe({0, 0, 0}, {{hw - 0.01f, rim}, {hw - 0.03f, rim * 0.93f}, {hw - 0.05f, rim * 0.88f}}, 48);
  b.Lathe({0, 0, 0}, {{hw - 0.035f, rim * 0.3f}, {hw - 0.02f, rim * 0.18f}, {hw - 0.015f, 0.001f}}, 24);
  b.Lathe({0, 0, 0}, {{-hw + 0.04f, rim}, {-hw + 0.04f, 0.001f}}, 24);
  for (int k = 0; k < 5; ++k) {
    const engine::Quaternion q = engine::Quaternion::AngleAxis(72.0f * k, {1, 0, 0});
    b.Box(q * Vector3{hw - 0.04f, 0, rim * 0.58f}, {0.028f, rim * 0.22f, rim * 0.6f}, q);
  }
  return b.Finish(name);
}

}  // namespace cargen
