#pragma once
// A collider made from a mesh. Convex: the hull of its vertices (any object). Not convex: the
// triangles themselves, allowed only on static objects or kinematic bodies. Replacing the mesh or
// editing its vertices (Mesh::Version) rebuilds the shape at the next step.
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

  MeshCollider();
  ~MeshCollider() override;

 protected:
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, float& volume) override;
  bool ShapeOutdated() const override;
  Vector3 ShapeCenter() const override { return Vector3::Zero(); }
  bool IsConcave() const override { return !convex; }

 private:
  ObjectId builtMesh_;
  uint64_t builtVersion_ = 0;
  bool builtConvex_ = false;
  // Triangle data the Bullet mesh shape points into.
  std::vector<float> vertices_;
  std::vector<int> indices_;
  std::unique_ptr<btTriangleIndexVertexArray> triangles_;
};

}  // namespace engine
