#include "engine/core/MeshFilter.h"

namespace engine {

void MeshFilter::SetSharedMesh(Mesh* mesh) {
  sharedMesh = mesh;
  own_.reset();
}

Mesh* MeshFilter::GetMesh() {
  Mesh* shared = sharedMesh.Get();
  if (!shared) return nullptr;
  if (own_.get() == shared) return shared;
  if (!own_) {
    own_ = shared->Clone();
    own_->SetName(shared->Name() + " (copy)");
    sharedMesh = own_.get();  // from now on the object shows its own copy
  }
  return own_.get();
}

}  // namespace engine
