/*
 * Collects triangles for a mesh in memory and hands them over as an engine::Mesh. Callers pick a
 * material with Use, then add shapes with Ribbon, Box or Wall, which pass their corners through
 * Vertex and their faces through Quad and Triangle. All sub-meshes share one set of vertex arrays,
 * while each material has its own index list. Build copies the result out and leaves the collected
 * data as it was.
 */
#include "trackgen/TrackMesh.h"

#include <cmath>

namespace trackgen {

using engine::Vector2;
using engine::Vector3;

// Going back to an earlier material resumes its sub-mesh: red, white, red selects 0, 1, 0 and
// makes two sub-meshes, not three. Both arrays grow together, because a material's index is also
// its sub-mesh's index.
void TrackMesh::Use(const std::string& material) {
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (materials_[i] == material) {
      current_ = i;
      return;
    }
  }
  materials_.push_back(material);
  subMeshes_.emplace_back();
  current_ = materials_.size() - 1;
}

uint32_t TrackMesh::Vertex(const Vector3& p, const Vector3& normal, const Vector2& uv) {
  vertices_.push_back(p);
  normals_.push_back(normal);
  uvs_.push_back(uv);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

// Callers needn't care about corner order: if the face's cross product points against the normal
// of `a`, two corners are swapped. For (0,0,0), (1,0,0), (0,0,1) with an upward normal the cross
// product is (0,-1,0), so b and c trade places.
void TrackMesh::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
  if (Vector3::Dot(face, normals_[a]) < 0) std::swap(b, c);
  subMeshes_[current_].insert(subMeshes_[current_].end(), {a, b, c});
}

void TrackMesh::Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void TrackMesh::Ribbon(const std::vector<Vector3>& left, const std::vector<Vector3>& right, float uvScale) {
  // Points are paired by index, so lists of unequal length, or with fewer than two points, add
  // nothing.
  if (left.size() < 2 || left.size() != right.size()) return;
  const Vector3 up{0, 1, 0};
  float along = 0;
  uint32_t prevL = 0, prevR = 0;
  for (size_t i = 0; i < left.size(); ++i) {
    // Length is measured along the middle so that both edges share one v and the texture isn't
    // skewed in bends. With a uvScale of 4, 10 m of road covers 2.5 repeats.
    if (i > 0) along += Vector3::Distance((left[i] + right[i]) * 0.5f, (left[i - 1] + right[i - 1]) * 0.5f);
    const float width = Vector3::Distance(left[i], right[i]);
    const uint32_t l = Vertex(left[i], up, {0, along / uvScale});
    const uint32_t r = Vertex(right[i], up, {width / uvScale, along / uvScale});
    if (i > 0) Quad(prevL, l, r, prevR);
    prevL = l;
    prevR = r;
  }
}

void TrackMesh::Box(const Vector3& centre, const Vector3& half, float headingDegrees) {
  const double a = headingDegrees * 3.14159265358979323846 / 180.0;
  // Heading 0 leaves the box on the world axes; at 90 its z axis points along +x, the same sense
  // as the yaw in LookRotation.
  const Vector3 ax{static_cast<float>(std::cos(a)), 0, static_cast<float>(-std::sin(a))};
  const Vector3 az{static_cast<float>(std::sin(a)), 0, static_cast<float>(std::cos(a))};
  const Vector3 ay{0, 1, 0};
  const Vector3 axes[3] = {ax, ay, az};
  const float h[3] = {half.x, half.y, half.z};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      const Vector3 n = axes[axis] * side;
      const Vector3 u = axes[(axis + 1) % 3] * h[(axis + 1) % 3];
      const Vector3 v = axes[(axis + 2) % 3] * h[(axis + 2) % 3];
      const Vector3 c = centre + n * h[axis];
      const float su = 2 * h[(axis + 1) % 3], sv = 2 * h[(axis + 2) % 3];
      // Each face has four vertices of its own, 24 in all, because a corner shared between faces
      // would need three different normals.
      const uint32_t p0 = Vertex(c - u - v, n, {0, 0});
      const uint32_t p1 = Vertex(c + u - v, n, {su, 0});
      const uint32_t p2 = Vertex(c + u + v, n, {su, sv});
      const uint32_t p3 = Vertex(c - u + v, n, {0, sv});
      Quad(p0, p1, p2, p3);
    }
  }
}

void TrackMesh::Wall(const std::vector<Vector3>& foot, float height, float thickness) {
  if (foot.size() < 2) return;
  std::vector<Vector3> side(foot.size());
  for (size_t i = 0; i < foot.size(); ++i) {
    // The direction comes from the points on either side, which evens out bends; the first and
    // last points have just one neighbour to use.
    const Vector3 d = foot[std::min(i + 1, foot.size() - 1)] - foot[i > 0 ? i - 1 : 0];
    side[i] = Vector3{d.z, 0, -d.x}.Normalized();  // to the right of the direction of the line
  }
  const Vector3 up{0, 1, 0};
  for (float s : {-1.0f, 1.0f}) {
    float along = 0;
    uint32_t pb = 0, pt = 0;
    for (size_t i = 0; i < foot.size(); ++i) {
      if (i > 0) along += Vector3::Distance(foot[i], foot[i - 1]);
      const Vector3 base = foot[i] + side[i] * (s * thickness * 0.5f);
      const uint32_t b = Vertex(base, side[i] * s, {along, 0});
      const uint32_t t = Vertex(base + up * height, side[i] * s, {along, height});
      if (i > 0) Quad(pb, b, t, pt);
      pb = b;
      pt = t;
    }
  }
  std::vector<Vector3> left(foot.size()), right(foot.size());
  for (size_t i = 0; i < foot.size(); ++i) {
    left[i] = foot[i] - side[i] * (thickness * 0.5f) + up * height;
    right[i] = foot[i] + side[i] * (thickness * 0.5f) + up * height;
  }
  // The top's edges coincide with the upper edges of both faces. The underside and the two ends
  // get no triangles.
  Ribbon(left, right, 1.0f);
}

size_t TrackMesh::TriangleCount() const {
  size_t n = 0;
  for (const auto& s : subMeshes_) n += s.size() / 3;
  return n;
}

std::unique_ptr<engine::Mesh> TrackMesh::Build() const {
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetName(name_);
  mesh->SetVertices(vertices_);
  mesh->SetNormals(normals_);
  mesh->SetUvs(uvs_);
  // The sub-mesh count is set before the loop fills each slot by its index.
  mesh->SetSubMeshCount(static_cast<int>(subMeshes_.size()));
  for (size_t s = 0; s < subMeshes_.size(); ++s) mesh->SetTriangles(subMeshes_[s], static_cast<int>(s));
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace trackgen
