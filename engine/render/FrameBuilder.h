#pragma once
// The CPU side of a frame, shared by every backend: walks the live renderers, lights and cameras,
// culls each renderer against each camera's frustum (stamping what is visible), picks the lights per
// renderer, sorts and batches the draws by material and mesh, fills the instance data and fits the
// sun's shadow view. Its buffers are kept between frames: a steady scene allocates nothing.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "engine/render/FrameData.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer;
class Mesh;
struct QualityLevel;

class FrameBuilder {
 public:
  static constexpr int kMaxFrameLights = 32;

  FrameBuilder();
  ~FrameBuilder();

  // Builds the frame for a target of the given pixel size.
  const FrameData& Build(int targetWidth, int targetHeight, const QualityLevel& quality);
  const FrameData& Frame() const { return frame_; }
  // Renderers that have a mesh and were walked in the last Build.
  int RendererCount() const { return static_cast<int>(cache_.size()); }
  int VisibleCount() const { return visibleCount_; }
  const Material& DefaultMaterial() const { return *defaultMaterial_; }

 private:
  struct Cached {
    MeshRenderer* renderer;
    const Mesh* mesh;
    Matrix4x4 model;
    Bounds bounds;
    int layer;
    bool lightsPicked;
    float lights[8];
  };
  struct Item {
    const Material* material;
    const Mesh* mesh;
    int subMesh;
    int cached;      // index into cache_
    float distance;  // from the camera, for transparent ordering
  };

  void CollectCameras(int width, int height);
  void CollectLights();
  void CollectRenderers();
  void BuildView(CameraView& view);
  void BuildShadow(const QualityLevel& quality);
  void PickLights(Cached& c);
  void EmitBatches(std::vector<Item>& items, bool transparent, bool shadow);
  void CollectMeshes();

  FrameData frame_;
  std::vector<Cached> cache_;
  std::vector<Item> items_;
  std::vector<Item> transparentItems_;
  std::vector<Camera*> cameras_;
  std::vector<std::pair<float, const Light*>> lightScratch_;
  std::unique_ptr<Material> defaultMaterial_;
  int visibleCount_ = 0;
};

}  // namespace engine
