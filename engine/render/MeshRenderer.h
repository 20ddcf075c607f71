#pragma once
// Draws the mesh of the object's MeshFilter, one material per sub-mesh. Per-object tweaks (a brake
// light glowing) go through overrides, so the shared material is never copied.
#include <cstdint>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  std::vector<Ref<Material>> materials;  // slot i draws sub-mesh i; the last one repeats for extra ones
  bool castShadows = true;

  static void Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("materials", &MeshRenderer::materials).Field("castShadows", &MeshRenderer::castShadows);
  }

  // The material of a sub-mesh, or null when the list has none.
  Material* MaterialFor(int subMesh) const;
  void SetMaterial(Material* material);  // one material for every sub-mesh

  // Replaces every material's emission colour on this renderer only.
  void SetEmissionOverride(Color emission);
  // Scales every material's own emission per channel on this renderer only: a lamp fading keeps
  // its lens colour (red brake, amber indicator) while its brightness moves. Replaces an override.
  void SetEmissionScale(Color scale);
  void ClearEmissionOverride() {
    hasEmissionOverride_ = false;
    emissionScales_ = false;
  }
  bool HasEmissionOverride() const { return hasEmissionOverride_; }
  // True when the override scales the material's emission instead of replacing it.
  bool EmissionOverrideScales() const { return hasEmissionOverride_ && emissionScales_; }
  Color EmissionOverride() const { return emissionOverride_; }

  // The mesh drawn (the filter's own copy once code asked for one), or null.
  Mesh* DrawnMesh() const;
  // The mesh bounds carried by the object's pose into world space: an axis-aligned box around the
  // transformed mesh box. A zero-size box at the object when there is no mesh.
  engine::Bounds Bounds() const;
  // Whether any camera had it inside its view (frustum and culling mask) in the last rendered frame.
  bool IsVisible() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class FrameBuilder;

  Color emissionOverride_ = Color::Black();
  bool hasEmissionOverride_ = false;
  bool emissionScales_ = false;
  uint64_t visibleStamp_ = 0;
  int32_t listSlot_ = -1;
  mutable Ref<MeshFilter> filter_;
};

}  // namespace engine
