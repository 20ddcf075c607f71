/*
 * Gathers positions, normals and triangle indices for simple solids and hands them over as one
 * mesh. Box, Lathe and Torus add their points through Vertex and join them through Quad, which
 * ends in Triangle, where the winding is settled and empty faces are dropped. The shapes can
 * therefore list corners in either direction, as long as the normals are right. Indices count
 * through the whole builder and do not restart with a sub-mesh; triangles go to the sub-mesh begun
 * last.
 */
#include "cargen/MeshBuilder.h"

#include <cmath>

namespace cargen {
namespace {

constexpr double kPi = 3.14159265358979323846;
using engine::Vector2;
using engine::Vector3;

// A vector too short to have a direction becomes straight up, which avoids a division by zero and
// NaN normals.
Vector3 Unit(const Vector3& v) {
  const float m = v.Magnitude();
  return m > 1e-12f ? v / m : Vector3{0, 1, 0};
}

}  // namespace

void MeshBuilder::BeginSubMesh() { subMeshes_.emplace_back(); }

uint32_t MeshBuilder::Vertex(const Vector3& p, const Vector3& n) {
  v_.push_back(p);
  n_.push_back(Unit(n));
  return static_cast<uint32_t>(v_.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  if (subMeshes_.empty()) BeginSubMesh();
  const Vector3 face = Vector3::Cross(v_[b] - v_[a], v_[c] - v_[a]);
  // The cross product is twice the triangle's area, so this drops areas below about 5e-8 square
  // units. Lathe leans on it where a profile touches the axis and one half of each quad collapses.
  if (face.SqrMagnitude() < 1e-14f) return;  // degenerate: nothing to draw
  // Only the first corner's normal decides, so that corner must have a normal on the side meant to
  // be seen.
  if (Vector3::Dot(face, n_[a]) < 0) std::swap(b, c);
  subMeshes_.back().insert(subMeshes_.back().end(), {a, b, c});
}

void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshBuilder::Box(const Vector3& centre, const Vector3& size, const engine::Quaternion& rotation) {
  const Vector3 h = size * 0.5f;
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Each face gets four vertices of its own, 24 in all, so that normals are not shared across
  // edges and the faces stay flat. For a = 1 the normal is along y, u is z and w is x, and hn, hu
  // and hw are the matching half sizes.
  for (int a = 0; a < 3; ++a) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const Vector3 n = axes[a] * static_cast<float>(sign);
      const Vector3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
      const float hn = a == 0 ? h.x : a == 1 ? h.y : h.z;
      const float hu = (a + 1) % 3 == 0 ? h.x : (a + 1) % 3 == 1 ? h.y : h.z;
      const float hw = (a + 2) % 3 == 0 ? h.x : (a + 2) % 3 == 1 ? h.y : h.z;
      uint32_t corner[4];
      const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
      const Vector3 rn = rotation * n;
      for (int k = 0; k < 4; ++k)
        corner[k] = Vertex(centre + rotation * (n * hn + u * (hu * su[k]) + w * (hw * sw[k])), rn);
      Quad(corner[0], corner[1], corner[2], corner[3]);
    }
  }
}

void MeshBuilder::Lathe(const Vector3& centre, const std::vector<Vector2>& profile, int segments,
                        bool outward) {
  const size_t rows = profile.size();
  const uint32_t first = static_cast<uint32_t>(v_.size());
  // One column more than there are segments: the last repeats the first with its own vertices, and
  // the modulo gives it exactly the same angle, so the seam closes without a rounding gap.
  // `segments` must be above zero.
  for (int k = 0; k <= segments; ++k) {
    const double a = 2 * kPi * (k % segments) / segments;
    const Vector3 d{0, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    for (size_t i = 0; i < rows; ++i) {
      // The profile's normal: its tangent (dx, dr) turned a quarter towards +r.
      const Vector2 prev = profile[i == 0 ? 0 : i - 1], next = profile[i + 1 < rows ? i + 1 : i];
      const float dx = next.x - prev.x, dr = next.y - prev.y;
      // The direction of the profile picks the side. Points (-0.1, 0.3) then (0.1, 0.3) give dx =
      // 0.2 and dr = 0, a normal away from the axis; listed the other way round they face it.
      Vector3 n = Vector3{-dr, 0, 0} + d * dx;
      // The neighbours coincide, as with repeated points, so there is no slope; the normal then
      // points along x, to the side the point lies on.
      if (n.SqrMagnitude() < 1e-12f) n = Vector3{profile[i].x >= 0 ? 1.0f : -1.0f, 0, 0};
      if (!outward) n = -n;
      Vertex(centre + Vector3{profile[i].x, 0, 0} + d * profile[i].y, n);
    }
  }
  for (int k = 0; k < segments; ++k) {
    for (size_t i = 0; i + 1 < rows; ++i) {
      // Columns lie `rows` vertices apart. With 3 rows, k = 1 and i = 0, the corners are first +
      // 3, + 4, + 6 and + 7, passed to Quad in order around its edge.
      const uint32_t a = first + static_cast<uint32_t>(k * rows + i), b = a + 1;
      const uint32_t c = a + static_cast<uint32_t>(rows), d = c + 1;
      Quad(a, c, d, b);
    }
  }
}

void MeshBuilder::Torus(const Vector3& centre, const Vector3& axisA, const Vector3& axisB, float ringRadius,
                        float tubeRadius, int ringSegments, int tubeSegments) {
  // The two axes must be of unit length and at right angles, or the ring is no longer round and n
  // is not a true normal.
  const Vector3 up = Unit(Vector3::Cross(axisA, axisB));
  const uint32_t first = static_cast<uint32_t>(v_.size());
  for (int i = 0; i <= ringSegments; ++i) {
    const double a = 2 * kPi * (i % ringSegments) / ringSegments;
    const Vector3 radial = axisA * static_cast<float>(std::cos(a)) + axisB * static_cast<float>(std::sin(a));
    for (int j = 0; j <= tubeSegments; ++j) {
      const double b = 2 * kPi * (j % tubeSegments) / tubeSegments;
      const Vector3 n = radial * static_cast<float>(std::cos(b)) + up * static_cast<float>(std::sin(b));
      Vertex(centre + radial * ringRadius + n * tubeRadius, n);
    }
  }
  const uint32_t stride = static_cast<uint32_t>(tubeSegments + 1);
  for (int i = 0; i < ringSegments; ++i) {
    for (int j = 0; j < tubeSegments; ++j) {
      const uint32_t a = first + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
      Quad(a, a + stride, a + stride + 1, a + 1);
    }
  }
}

// Reads the collected data without changing it, so the builder can go on being filled or be
// finished again under another name.
std::unique_ptr<engine::Mesh> MeshBuilder::Finish(const std::string& name) const {
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetName(name);
  mesh->SetVertices(v_);
  mesh->SetNormals(n_);
  mesh->SetSubMeshCount(static_cast<int>(subMeshes_.size()));
  for (size_t s = 0; s < subMeshes_.size(); ++s) mesh->SetTriangles(subMeshes_[s], static_cast<int>(s));
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace cargen
