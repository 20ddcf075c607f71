/*
 * Collects positions, normals and one index list per sub-mesh, then hands them over as an engine
 * mesh. The solids append vertices through Vertex and join them with Quad or Triangle; Triangle
 * reads stored positions and normals to choose the winding, so a vertex must exist before a
 * triangle names it. Indices count from the start of one vertex array shared by all sub-meshes.
 * BeginSubMesh sends later triangles to a new list. MirrorX works on a finished mesh instead of
 * the builder's arrays.
 */
#include "meshkit/MeshBuilder.h"

#include <cmath>
#include <utility>

namespace meshkit {
namespace {

constexpr double kPi = 3.14159265358979323846;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// A vector too short to normalise becomes +y, so a zero-length segment or normal still gives a
// direction instead of a division by zero.
Vector3 Unit(const Vector3& v) {
  const float m = v.Magnitude();
  return m > 1e-12f ? v / m : Vector3{0, 1, 0};
}

// A unit vector at right angles to `axis`; the same axis always gives the same one.
Vector3 Perpendicular(const Vector3& axis) {
  // The reference switches to x when the axis is close to y, because the cross product of nearly
  // parallel vectors shrinks towards zero. For axis (0, 1, 0) the result is (0, 0, 1).
  const Vector3 ref = std::fabs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
  return Unit(Vector3::Cross(ref, axis));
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
  // The cross product is twice the triangle's area long, so this squared limit drops areas below
  // about 5e-8. It must come before the winding test, which needs a face direction.
  if (face.SqrMagnitude() < 1e-14f) return;  // collapsed at a pole: nothing to draw
  // Only the first corner's normal decides. Swapping the other two reverses the face and leaves a
  // in first place.
  if (Vector3::Dot(face, n_[a]) < 0) std::swap(b, c);
  subMeshes_.back().insert(subMeshes_.back().end(), {a, b, c});
}

// The corners must go round the outline, since the split runs along a-c. Each half is tested for
// collapse by itself, so a quad with one edge shrunk to a pole still yields one triangle.
void MeshBuilder::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshBuilder::Box(const Vector3& centre, const Vector3& size, const Quaternion& rotation) {
  const Vector3 h = size * 0.5f;
  const float half[3] = {h.x, h.y, h.z};
  const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Read in pairs these give (-1,-1), (1,-1), (1,1), (-1,1), a walk round the face as Quad needs.
  // Faces share no vertices, because each corner would need three different normals.
  const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (float sign : {-1.0f, 1.0f}) {
      const Vector3 n = axes[a] * sign;
      uint32_t corner[4];
      for (int k = 0; k < 4; ++k) {
        const Vector3 local = n * half[a] + axes[b] * (half[b] * su[k]) + axes[c] * (half[c] * sw[k]);
        corner[k] = Vertex(centre + rotation * local, rotation * n);
      }
      Quad(corner[0], corner[1], corner[2], corner[3]);
    }
  }
}

uint32_t MeshBuilder::Ring(const Vector3& centre, const Vector3& axis, const Vector3& u, float radius,
                           int segments, float out, float along) {
  const Vector3 w = Vector3::Cross(axis, u);
  const uint32_t first = static_cast<uint32_t>(v_.size());
  for (int k = 0; k <= segments; ++k) {
    // The remainder sends the last vertex back to angle 0, so the seam closes on exactly the same
    // position rather than on a rounded cos(2 pi). With 8 segments, k = 8 gives 0. `segments` must
    // be at least 1.
    const double a = 2 * kPi * (k % segments) / segments;
    const Vector3 d = u * static_cast<float>(std::cos(a)) + w * static_cast<float>(std::sin(a));
    // Sides of a tube pass out 1 and along 0, flat caps pass 0 and plus or minus 1, and capsule
    // rings pass a cosine and sine to blend the two.
    Vertex(centre + d * radius, d * out + axis * along);
  }
  return first;
}

// Both rings need `segments` + 1 vertices laid out from the same start direction. No index wraps
// round, because the last vertex of a ring repeats the first.
void MeshBuilder::Stitch(uint32_t ringA, uint32_t ringB, int segments) {
  for (int k = 0; k < segments; ++k) {
    const uint32_t i = static_cast<uint32_t>(k);
    Quad(ringA + i, ringB + i, ringB + i + 1, ringA + i + 1);
  }
}

void MeshBuilder::Tube(const Vector3& a, const Vector3& b, float radius, int segments, bool caps) {
  const Vector3 axis = Unit(b - a), u = Perpendicular(axis);
  // Named, not two arguments of one call: compilers evaluate arguments in different orders, and the
  // order is the vertex order of the mesh. b's ring first, as the shipped meshes were written.
  const uint32_t ringB = Ring(b, axis, u, radius, segments, 1, 0);
  const uint32_t ringA = Ring(a, axis, u, radius, segments, 1, 0);
  Stitch(ringA, ringB, segments);
  if (!caps) return;
  for (int end = 0; end < 2; ++end) {
    const Vector3 c = end == 0 ? a : b;
    const float sign = end == 0 ? -1.0f : 1.0f;
    // The caps need rings of their own: the side rings carry radial normals, which would shade the
    // rim as round. With 8 segments the fan below makes 6 triangles and leaves the repeated ninth
    // vertex unused.
    const uint32_t ring = Ring(c, axis, u, radius, segments, 0, sign);
    // A fan from the first rim vertex: no centre vertex needed.
    for (int k = 1; k + 1 < segments; ++k)
      Triangle(ring, ring + static_cast<uint32_t>(k), ring + static_cast<uint32_t>(k + 1));
  }
}

void MeshBuilder::Path(const std::vector<Vector3>& points, float radius, int segments) {
  if (points.size() < 2) return;
  Vector3 u = Perpendicular(Unit(points[1] - points[0]));
  uint32_t previous = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // The first point borrows the first segment's direction and the last reuses its incoming one,
    // so the end rings sit square to the tube. The ends stay open.
    const Vector3 in = i > 0 ? Unit(points[i] - points[i - 1]) : Unit(points[1] - points[0]);
    const Vector3 outDir = i + 1 < points.size() ? Unit(points[i + 1] - points[i]) : in;
    // The ring at a bend lies halfway between both directions: going from +x to +y gives (0.707,
    // 0.707, 0).
    const Vector3 axis = Unit(in + outDir);
    // Carry the ring's start round the bend so the tube does not twist.
    u = Unit(u - axis * Vector3::Dot(u, axis));
    const uint32_t ring = Ring(points[i], axis, u, radius, segments, 1, 0);
    if (i > 0) Stitch(previous, ring, segments);
    previous = ring;
  }
}

void MeshBuilder::Capsule(const Vector3& a, const Vector3& b, float radius, int segments, int rings) {
  const Vector3 axis = Unit(b - a), u = Perpendicular(axis);
  uint32_t previous = 0;
  for (int end = 0; end < 2; ++end) {
    for (int i = 0; i <= rings; ++i) {
      // From the pole at a up to a's equator, then from b's equator to the pole at b.
      const double t = end == 0 ? -kPi / 2 + (kPi / 2) * i / rings : (kPi / 2) * i / rings;
      const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
      // The same cosine and sine place the ring and tilt its normal, which keeps the normals exact
      // for a sphere. At a pole the radius is practically zero and Triangle drops the collapsed
      // halves.
      const uint32_t ring =
          Ring((end == 0 ? a : b) + axis * (radius * s), axis, u, radius * c, segments, c, s);
      // Only the very first ring has nothing to join. When end is 1 and i is 0, this joins a's
      // equator to b's, which makes the straight side.
      if (end > 0 || i > 0) Stitch(previous, ring, segments);
      previous = ring;
    }
  }
}

void MeshBuilder::Ellipsoid(const Vector3& centre, const Vector3& radii, const Quaternion& rotation,
                            int segments, int rings) {
  uint32_t previous = 0;
  for (int i = 0; i <= rings; ++i) {
    const double t = -kPi / 2 + kPi * i / rings;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    const uint32_t first = static_cast<uint32_t>(v_.size());
    for (int k = 0; k <= segments; ++k) {
      const double a = 2 * kPi * (k % segments) / segments;
      // Unit sphere with its poles on z, stretched by the radii; the normal by the inverse stretch.
      const Vector3 s3{c * static_cast<float>(std::cos(a)), c * static_cast<float>(std::sin(a)), s};
      const Vector3 p{s3.x * radii.x, s3.y * radii.y, s3.z * radii.z};
      // Multiplying by the radii here would tilt normals off the surface. With radii (2, 1, 1),
      // the sphere point (0.707, 0.707, 0) gives (0.354, 0.707, 0), which Vertex then normalises.
      // No radius may be zero.
      const Vector3 n{s3.x / radii.x, s3.y / radii.y, s3.z / radii.z};
      Vertex(centre + rotation * p, rotation * n);
    }
    if (i > 0) Stitch(previous, first, segments);
    previous = first;
  }
}

void MeshBuilder::Lathe(const Vector3& centre, const std::vector<Vector2>& profile, int segments,
                        bool outward, float from, float to) {
  const size_t rows = profile.size();
  const bool full = std::fabs(to - from - 360.0f) < 1e-4f;
  const uint32_t first = static_cast<uint32_t>(v_.size());
  for (int k = 0; k <= segments; ++k) {
    // A full turn starts at 0 degrees whatever `from` is and its last column repeats the first
    // exactly; an open arc ends on `to`.
    const double deg = full ? 360.0 * (k % segments) / segments : from + (to - from) * double(k) / segments;
    const double a = deg * kPi / 180.0;
    const Vector3 d{0, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    for (size_t i = 0; i < rows; ++i) {
      // The profile's tangent (dx, dr) turned a quarter towards +r.
      const Vector2 prev = profile[i == 0 ? 0 : i - 1], next = profile[i + 1 < rows ? i + 1 : i];
      const float dx = next.x - prev.x, dr = next.y - prev.y;
      // Profile points must run towards +x for normals to leave the axis: (0, 1) to (1, 1) gives
      // dx = 1, dr = 0 and so n = d. Listed the other way, n becomes -d.
      Vector3 n = Vector3{-dr, 0, 0} + d * dx;
      // Where the neighbours coincide there is no slope, so the normal points along x, to the side
      // of `centre` the point lies on.
      if (n.SqrMagnitude() < 1e-12f) n = Vector3{profile[i].x >= 0 ? 1.0f : -1.0f, 0, 0};
      if (!outward) n = -n;
      Vertex(centre + Vector3{profile[i].x, 0, 0} + d * profile[i].y, n);
    }
  }
  for (int k = 0; k < segments; ++k) {
    for (size_t i = 0; i + 1 < rows; ++i) {
      // Vertices are stored one whole profile after another. With 3 rows, k = 1 and i = 0 give
      // offsets a = 3, b = 4, c = 6, d = 7.
      const uint32_t a = first + static_cast<uint32_t>(k * rows + i), b = a + 1;
      const uint32_t c = a + static_cast<uint32_t>(rows), d = c + 1;
      Quad(a, c, d, b);
    }
  }
}

void MeshBuilder::Torus(const Vector3& centre, const Vector3& axisA, const Vector3& axisB, float ringRadius,
                        float tubeRadius, int ringSegments, int tubeSegments) {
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
  // Each cross-section holds one vertex more than its segments, the repeated seam, so a step of
  // one stride reaches the same spot on the next cross-section.
  const uint32_t stride = static_cast<uint32_t>(tubeSegments + 1);
  for (int i = 0; i < ringSegments; ++i) {
    for (int j = 0; j < tubeSegments; ++j) {
      const uint32_t a = first + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
      Quad(a, a + stride, a + stride + 1, a + 1);
    }
  }
}

// The builder is left unchanged, so more can be added and finished again.
std::unique_ptr<engine::Mesh> MeshBuilder::Finish(const std::string& name) const {
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetName(name);
  mesh->SetVertices(v_);
  mesh->SetNormals(n_);
  mesh->SetSubMeshCount(static_cast<int>(subMeshes_.size()));
  // A sub-mesh without triangles still keeps its index, so the ones after it do not shift to
  // another material.
  for (size_t s = 0; s < subMeshes_.size(); ++s) mesh->SetTriangles(subMeshes_[s], static_cast<int>(s));
  mesh->RecalculateBounds();
  return mesh;
}

std::unique_ptr<engine::Mesh> MirrorX(const engine::Mesh& m, const std::string& name) {
  std::vector<Vector3> v = m.Vertices(), n = m.Normals();
  for (Vector3& p : v) p.x = -p.x;
  for (Vector3& p : n) p.x = -p.x;
  auto out = std::make_unique<engine::Mesh>();
  out->SetName(name);
  out->SetVertices(v);
  out->SetNormals(n);
  out->SetSubMeshCount(m.SubMeshCount());
  for (int s = 0; s < m.SubMeshCount(); ++s) {
    std::vector<uint32_t> t = m.Triangles(s);
    // Negating x turns a triangle's front round: (0,0,0), (1,0,0), (0,1,0) faces +z, but its
    // mirror image faces -z while the normal still says +z. Swapping two corners restores the
    // match.
    for (size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    out->SetTriangles(t, s);
  }
  out->RecalculateBounds();
  return out;
}

}  // namespace meshkit
