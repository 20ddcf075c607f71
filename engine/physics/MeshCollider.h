#pragma once
// A collider made from a mesh. Convex: the hull of its vertices (any object). Not convex: the
// triangles themselves, allowed only on static objects or kinematic bodies. Replacing the mesh
// rebuilds the shape at the next step. Editing the vertices of the same mesh (Mesh::Version, same
// triangles) moves a convex hull's points in place: the hull keeps a fixed set of at most
// kHullPoints vertices chosen when it was built (the outermost ones in a fixed fan of directions),
// so following a dented body costs the same small amount every time and allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace engine {

class MeshCollider : public Collider {
 public:
  Ref<Mesh> sharedMesh;
  bool convex = false;

  static void Describe(TypeBuilder<MeshCollider>& t) {
    t.Field("sharedMesh", &MeshCollider::sharedMesh);
    t.Field("convex", &MeshCollider::convex);
  }

  static constexpr int kHullPoints = 256;

  MeshCollider();
  ~MeshCollider() override;

  // The mesh vertices the convex hull is made of (all of them for a small mesh).
  const std::vector<uint32_t>& HullVertexIndices() const { return hullIndices_; }

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) override;
  bool ShapeOutdated() const override;
  Vector3 ShapeCenter() const override { return Vector3::Zero(); }
  bool IsConcave() const override { return !convex; }
  bool UpdateShapeInPlace(btCollisionShape& shape) override;

 private:
  ObjectId builtMesh_;
  uint64_t builtVersion_ = 0;
  bool builtConvex_ = false;
  uint64_t builtTopology_ = 0;
  size_t builtVertexCount_ = 0;
  Vector3 builtWithScale_ = Vector3::One();
  std::vector<uint32_t> hullIndices_;
  // Triangle data the Bullet mesh shape points into.
  std::vector<float> vertices_;
  std::vector<int> indices_;
  std::unique_ptr<btTriangleIndexVertexArray> triangles_;
};

}  // namespace engine
