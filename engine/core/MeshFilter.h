#pragma once
// Holds the mesh an object shows. Reading GetMesh() gives the object its own copy of the shared
// mesh on first use, so code (damage) can bend this object's vertices without touching the others.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Mesh.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class MeshFilter : public Component {
 public:
  Ref<Mesh> sharedMesh;

  static void Describe(TypeBuilder<MeshFilter>& t) { t.Field("sharedMesh", &MeshFilter::sharedMesh); }

  Mesh* SharedMesh() const { return sharedMesh.Get(); }
  void SetSharedMesh(Mesh* mesh);
  // This object's own copy (made on first call); null when there is no mesh.
  Mesh* GetMesh();
  bool HasOwnCopy() const { return own_ != nullptr; }

 private:
  std::unique_ptr<Mesh> own_;
};

}  // namespace engine
