/*
 * Turns a mesh into a Bullet shape: a hull of selected vertices when convex is set, otherwise a
 * triangle mesh with a bounding volume tree. BuildShape bakes the scale into the points and
 * records which mesh, version and mode it used. ShapeOutdated compares those records with the
 * current fields, and UpdateShapeInPlace uses them to move an existing hull's points when only
 * vertex positions changed. The chosen vertex indices link the two paths, so both must visit them
 * in the same order.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

namespace {

// The outermost vertex along each of a fixed fan of directions (a Fibonacci sphere), first index
// winning ties: the hull of those is the mesh's hull to within a few centimetres on a car body, and
// the same vertices stay the outermost ones when the body is dented.
void ChooseHullVertices(const std::vector<Vector3>& vertices, std::vector<uint32_t>& out) {
  out.clear();
  const size_t n = vertices.size();
  if (n <= static_cast<size_t>(MeshCollider::kHullPoints)) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint32_t>(i));
    return;
  }
  Vector3 centre = Vector3::Zero();
  for (const Vector3& v : vertices) centre = centre + v;
  centre = centre / static_cast<float>(n);
  constexpr int kDirections = MeshCollider::kHullPoints;
  const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
  for (int d = 0; d < kDirections; ++d) {
    // Each direction takes the middle of an equal band of height, so none lands on a pole: four
    // directions would give y = 0.75, 0.25, -0.25, -0.75.
    const float y = 1.0f - 2.0f * (static_cast<float>(d) + 0.5f) / kDirections;
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const float a = golden * static_cast<float>(d);
    const Vector3 dir{r * std::cos(a), y, r * std::sin(a)};
    uint32_t best = 0;
    float bestDot = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < n; ++i) {
      const float dot = Vector3::Dot(vertices[i] - centre, dir);
      if (dot > bestDot) {
        bestDot = dot;
        best = static_cast<uint32_t>(i);
      }
    }
    // One vertex can win several directions, so the result may hold fewer than kHullPoints
    // entries.
    if (std::find(out.begin(), out.end(), best) == out.end()) out.push_back(best);
  }
  std::sort(out.begin(), out.end());
}

}  // namespace

bool MeshCollider::UpdateShapeInPlace(btCollisionShape& shape) {
  const Mesh* mesh = sharedMesh.Get();
  // Passing builtConvex_ is what makes the cast to btConvexHullShape below valid.
  if (!mesh || !convex || !builtConvex_ || mesh->Id() != builtMesh_) return false;
  if (mesh->TopologyVersion() != builtTopology_ || mesh->VertexCount() != builtVertexCount_) return false;
  if (!mesh->IsReadable() || hullIndices_.empty()) return false;
  auto& hull = static_cast<btConvexHullShape&>(shape);
  if (hull.getNumPoints() != static_cast<int>(hullIndices_.size())) return false;
  const auto& vertices = mesh->Vertices();
  // The points were stored already scaled, so the build's scale must be applied again here.
  const Vector3& scale = builtWithScale_;
  btVector3* points = hull.getUnscaledPoints();
  for (size_t k = 0; k < hullIndices_.size(); ++k) {
    const Vector3& v = vertices[hullIndices_[k]];
    points[k].setValue(v.x * scale.x, v.y * scale.y, v.z * scale.z);
  }
  // Writing through the raw pointer leaves Bullet's cached box stale until this call.
  hull.recalcLocalAabb();
  // Without this, ShapeOutdated would keep returning true for the same edit.
  builtVersion_ = mesh->Version();
  return true;
}

bool MeshCollider::ShapeOutdated() const {
  const Mesh* mesh = sharedMesh.Get();
  const ObjectId id = mesh ? mesh->Id() : ObjectId{};
  return id != builtMesh_ || builtConvex_ != convex || (mesh && mesh->Version() != builtVersion_);
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale, float& volume) {
  const Mesh* mesh = sharedMesh.Get();
  // Recorded before any early return, so a mesh that fails to build does not count as outdated
  // until it, its version or convex changes.
  builtMesh_ = mesh ? mesh->Id() : ObjectId{};
  builtVersion_ = mesh ? mesh->Version() : 0;
  builtConvex_ = convex;
  volume = 0;
  triangles_.reset();
  if (!mesh) return nullptr;
  if (!mesh->IsReadable()) {
    log::Error("[{}] MeshCollider mesh \"{}\" is not readable", Owner().Name(), mesh->Name());
    return nullptr;
  }
  const auto& vertices = mesh->Vertices();
  if (vertices.empty()) return nullptr;
  builtTopology_ = mesh->TopologyVersion();
  builtVertexCount_ = vertices.size();
  builtWithScale_ = scale;
  if (convex) {
    ChooseHullVertices(vertices, hullIndices_);
    auto hull = std::make_unique<btConvexHullShape>();
    for (uint32_t i : hullIndices_) {
      const Vector3& v = vertices[i];
      // False puts off the box update, which then runs once after the loop.
      hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
    }
    hull->recalcLocalAabb();
    hull->setMargin(0.005f);
    // The bounding box stands in for the hull's volume: it only weighs the mass between colliders.
    btVector3 lo, hi;
    hull->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 extent = hi - lo;
    volume = std::fabs(extent.x() * extent.y() * extent.z());
    return hull;
  }
  // An empty list also makes UpdateShapeInPlace refuse, so triangle meshes get a full rebuild.
  hullIndices_.clear();
  vertices_.clear();
  indices_.clear();
  vertices_.reserve(vertices.size() * 3);
  for (const Vector3& v : vertices) {
    vertices_.push_back(v.x * scale.x);
    vertices_.push_back(v.y * scale.y);
    vertices_.push_back(v.z * scale.z);
  }
  // All submeshes index the same vertex array, so their triangles join without offsets.
  for (int s = 0; s < mesh->SubMeshCount(); ++s)
    for (uint32_t i : mesh->Triangles(s)) indices_.push_back(static_cast<int>(i));
  const int triangleCount = static_cast<int>(indices_.size() / 3);
  if (triangleCount == 0) return nullptr;
  // A mirroring scale turns the winding over; swap it back so normals keep facing out.
  if (scale.x * scale.y * scale.z < 0)
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) std::swap(indices_[t + 1], indices_[t + 2]);
  // Bullet keeps pointers to these arrays instead of copying them, so vertices_ and indices_ must
  // stay unresized while the shape is in use.
  triangles_ = std::make_unique<btTriangleIndexVertexArray>(triangleCount, indices_.data(), 3 * sizeof(int),
                                                            static_cast<int>(vertices.size()),
                                                            vertices_.data(), 3 * sizeof(float));
  return std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

}  // namespace engine
