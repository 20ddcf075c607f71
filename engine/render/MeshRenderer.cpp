/*
 * Tells the renderer's users which mesh, material and world bounds it draws with, and keeps it in
 * the shared RenderWorld list while it is enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Material* MeshRenderer::MaterialFor(int subMesh) const {
  if (materials.empty()) return nullptr;
  // The index is clamped to the list: with two materials, sub-mesh 5 gets slot 1 and a negative
  // index gets slot 0.
  const size_t i = subMesh < 0 ? 0 : static_cast<size_t>(subMesh);
  return materials[i < materials.size() ? i : materials.size() - 1].Get();
}

void MeshRenderer::SetMaterial(Material* material) { materials.assign(1, Ref<Material>(material)); }

void MeshRenderer::SetEmissionOverride(Color emission) {
  emissionOverride_ = emission;
  hasEmissionOverride_ = true;
  emissionScales_ = false;
}

void MeshRenderer::SetEmissionScale(Color scale) {
  emissionOverride_ = scale;
  hasEmissionOverride_ = true;
  emissionScales_ = true;
}

Mesh* MeshRenderer::DrawnMesh() const {
  MeshFilter* filter = filter_.Get();
  // The filter found is kept in filter_, so the component search runs again only while that
  // reference is empty.
  if (!filter) {
    filter = GetComponent<MeshFilter>();
    filter_ = filter;
  }
  return filter ? filter->SharedMesh() : nullptr;
}

engine::Bounds MeshRenderer::Bounds() const {
  const Mesh* mesh = DrawnMesh();
  if (!mesh) return engine::Bounds(Owner().Position(), Vector3::Zero());
  return TransformBounds(Owner().LocalToWorldMatrix(), mesh->GetBounds());
}

bool MeshRenderer::IsVisible() const {
  // Zero is the stamp's initial value, so a renderer never stamped stays invisible even if the
  // frame number is zero too.
  return IsActiveAndEnabled() && visibleStamp_ != 0 &&
         visibleStamp_ == RenderWorld::Get().LastRenderedFrame();
}

void MeshRenderer::OnEnable() { RenderWorld::Get().renderers.Add(this, listSlot_); }
void MeshRenderer::OnDisable() { RenderWorld::Get().renderers.Remove(listSlot_); }

}  // namespace engine
