#pragma once
#include <vector>

#include "damage/VertexBlocks.h"
#include "engine/core/Mesh.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector3.h"
#include "engine/physics/MeshCollider.h"

namespace Zavrin {

// A mesh the vehicle dents: its undamaged vertices, the working ones, and the collider that follows.
struct DamageMeshData {
  engine::Ref<engine::SceneObject> Node;  // hit points are taken into its local space
  engine::Ref<engine::MeshCollider> DeformCollider;
  bool Damaged = false;  // vertices changed since the last finalisation
  std::vector<engine::Vector3> InitialVerts;
  std::vector<engine::Vector3> Verts;  // what the mesh is handed; kept equal to Blocks
  VertexBlocks Blocks;                 // the same vertices as a dent reads and moves them
  engine::Ref<engine::Mesh> Mesh;      // the vehicle's own copy, deformed and shown
};

}  // namespace Zavrin
