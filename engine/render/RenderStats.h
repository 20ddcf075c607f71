#pragma once
// Counters of the last rendered frame.
#include <cstddef>

namespace engine {

struct RenderStats {
  int cameras = 0;
  int renderers = 0;         // active and enabled, with a mesh
  int visibleRenderers = 0;  // seen by at least one camera
  int drawCalls = 0;         // mesh draw calls over every camera (batched by material and mesh)
  int instances = 0;         // mesh instances those calls draw
  int shadowDrawCalls = 0;
  int lights = 0;       // point and spot lights in the frame's list
  int meshUploads = 0;  // meshes whose vertices went to the GPU this frame
  size_t uploadBytes = 0;
  int particles = 0;  // drawn, over every camera
  int trailSegments = 0;
  int textGlyphs = 0;
  int debugLines = 0;
  int uiDrawCalls = 0;  // screen-space UI runs (one per texture change in hierarchy order)
  int uiVertices = 0;
};

}  // namespace engine
