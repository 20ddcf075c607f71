#pragma once
// What one rendered frame consists of, built on the CPU by FrameBuilder and consumed by a backend:
// per camera the culled, sorted and batched draws; the per-instance data in one array (uploaded as
// one buffer); the lights; the sun and its shadow view.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"
#include "engine/render/Frustum.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;

// Laid out as the instance attributes of the mesh shaders read it.
struct InstanceData {
  float model[16];    // local to world, column-major
  float emission[4];  // a = 1: rgb replaces the material's emission; a = 2: rgb scales it
  float lights[8];    // indices into FrameData::lights, -1 for none
};

// Instances of one sub-mesh with one material, drawn with one call.
struct DrawBatch {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;  // null in the shadow pass
  int subMesh = 0;
  int firstInstance = 0;
  int instanceCount = 0;
  bool transparent = false;
};

struct FrameLight {
  Vector4 positionRange;   // xyz world position, w range
  Vector4 colorInner;      // rgb colour times intensity, w cosine of the inner cone (-1: no cone)
  Vector4 directionOuter;  // xyz shining direction, w cosine of the outer cone (-2: no cone)
  const Light* light = nullptr;
};

struct CameraView {
  Camera* camera = nullptr;
  Matrix4x4 view;
  Matrix4x4 projection;
  Matrix4x4 viewProjection;
  Vector3 position;
  Vector3 right;
  Vector3 up;
  Frustum frustum;
  int firstBatch = 0;
  int opaqueCount = 0;       // batches [firstBatch, firstBatch + opaqueCount) are opaque
  int transparentCount = 0;  // then the transparent ones, back to front
  Color ambientTop;
  Color ambientBottom;
};

struct ShadowView {
  bool active = false;
  Matrix4x4 viewProjection;
  int firstBatch = 0;
  int batchCount = 0;
  float worldTexel = 0.0f;  // metres per shadow-map texel (for the normal offset)
};

struct SunLight {
  bool present = false;
  Vector3 towardsLight = Vector3::Up();
  Color color = Color::Black();  // times intensity
};

struct FrameData {
  std::vector<CameraView> views;
  std::vector<DrawBatch> batches;
  std::vector<InstanceData> instances;
  std::vector<FrameLight> lights;
  std::vector<const Mesh*> meshes;  // every mesh drawn this frame, once
  SunLight sun;
  ShadowView shadow;
  int targetWidth = 0;
  int targetHeight = 0;
  uint64_t stamp = 0;
};

}  // namespace engine
