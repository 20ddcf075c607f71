/*
 * Makes a Bullet collision shape from a mesh, either the convex hull of its scaled vertices or the
 * triangles themselves. BuildShape records the mesh id, version and convex flag it worked from,
 * and ShapeOutdated compares them with the current ones to tell when a rebuild is due. The
 * triangle shape reads this object's own arrays, so they must stay alive and in place for as long
 * as it is used.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

bool MeshCollider::ShapeOutdated() const {
  const Mesh* mesh = sharedMesh.Get();
  const ObjectId id = mesh ? mesh->Id() : ObjectId{};
  return id != builtMesh_ || builtConvex_ != convex || (mesh && mesh->Version() != builtVersion_);
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale, float& volume) {
  const Mesh* mesh = sharedMesh.Get();
  // Recorded before the early returns, so a mesh that yields no shape does not count as outdated
  // until the mesh or the flag changes.
  builtMesh_ = mesh ? mesh->Id() : ObjectId{};
  builtVersion_ = mesh ? mesh->Version() : 0;
  builtConvex_ = convex;
  // Stays 0 unless a hull is built; triangles report no volume.
  volume = 0;
  triangles_.reset();
  if (!mesh) return nullptr;
  if (!mesh->IsReadable()) {
    log::Error("[{}] MeshCollider mesh \"{}\" is not readable", Owner().Name(), mesh->Name());
    return nullptr;
  }
  const auto& vertices = mesh->Vertices();
  if (vertices.empty()) return nullptr;
  if (convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& v : vertices)
      hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
    // addPoint was told not to update the bounds for each point, so they are computed once here.
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(0.005f);
    // The bounding box stands in for the hull's volume: it only weighs the mass between colliders.
    btVector3 lo, hi;
    hull->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 extent = hi - lo;
    volume = std::fabs(extent.x() * extent.y() * extent.z());
    return hull;
  }
  vertices_.clear();
  indices_.clear();
  vertices_.reserve(vertices.size() * 3);
  for (const Vector3& v : vertices) {
    vertices_.push_back(v.x * scale.x);
    vertices_.push_back(v.y * scale.y);
    vertices_.push_back(v.z * scale.z);
  }
  for (int s = 0; s < mesh->SubMeshCount(); ++s)
    for (uint32_t i : mesh->Triangles(s)) indices_.push_back(static_cast<int>(i));
  const int triangleCount = static_cast<int>(indices_.size() / 3);
  if (triangleCount == 0) return nullptr;
  // A mirroring scale turns the winding over; swap it back so normals keep facing out.
  if (scale.x * scale.y * scale.z < 0)
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) std::swap(indices_[t + 1], indices_[t + 2]);
  // Bullet stores these pointers without copying; the strides are three ints per triangle and
  // three floats per vertex.
  triangles_ = std::make_unique<btTriangleIndexVertexArray>(triangleCount, indices_.data(), 3 * sizeof(int),
                                                            static_cast<int>(vertices.size()),
                                                            vertices_.data(), 3 * sizeof(float));
  return std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
}

}  // namespace engine
