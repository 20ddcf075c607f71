/*
 * Works out what a renderer draws: its mesh, its material per sub-mesh and its box in world space.
 * The mesh comes through a cached reference to the MeshFilter on the same object, and the box is
 * computed afresh from it on each call. Enabling and disabling enter and remove the renderer in
 * RenderWorld's list.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Material* MeshRenderer::MaterialFor(int subMesh) const {
  if (materials.empty()) return nullptr;
  const size_t i = subMesh < 0 ? 0 : static_cast<size_t>(subMesh);
  // With two materials, sub-meshes 0, 1 and 5 use slots 0, 1 and 1.
  return materials[i < materials.size() ? i : materials.size() - 1].Get();
}

void MeshRenderer::SetMaterial(Material* material) { materials.assign(1, Ref<Material>(material)); }

void MeshRenderer::SetEmissionOverride(Color emission) {
  emissionOverride_ = emission;
  hasEmissionOverride_ = true;
}

Mesh* MeshRenderer::DrawnMesh() const {
  MeshFilter* filter = filter_.Get();
  if (!filter) {
    filter = GetComponent<MeshFilter>();
    filter_ = filter;
  }
  return filter ? filter->SharedMesh() : nullptr;
}

engine::Bounds MeshRenderer::Bounds() const {
  const Mesh* mesh = DrawnMesh();
  if (!mesh) return engine::Bounds(Owner().Position(), Vector3::Zero());
  const Matrix4x4 m = Owner().LocalToWorldMatrix();
  const engine::Bounds& local = mesh->GetBounds();
  // The box around a transformed box: centre moves as a point, extents through the absolute matrix.
  engine::Bounds world;
  world.center = m.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  // Absolute values keep the extents positive under rotation: a quarter turn about y takes {1, 2,
  // 3} to {3, 2, 1}.
  world.extents = {Mathf::Abs(m.m[0]) * e.x + Mathf::Abs(m.m[4]) * e.y + Mathf::Abs(m.m[8]) * e.z,
                   Mathf::Abs(m.m[1]) * e.x + Mathf::Abs(m.m[5]) * e.y + Mathf::Abs(m.m[9]) * e.z,
                   Mathf::Abs(m.m[2]) * e.x + Mathf::Abs(m.m[6]) * e.y + Mathf::Abs(m.m[10]) * e.z};
  return world;
}

bool MeshRenderer::IsVisible() const {
  // Before the first render both stamps are 0 and would match, hence the separate test for 0.
  return IsActiveAndEnabled() && visibleStamp_ != 0 &&
         visibleStamp_ == RenderWorld::Get().LastRenderedFrame();
}

void MeshRenderer::OnEnable() { RenderWorld::Get().renderers.Add(this, listSlot_); }
void MeshRenderer::OnDisable() { RenderWorld::Get().renderers.Remove(listSlot_); }

}  // namespace engine
