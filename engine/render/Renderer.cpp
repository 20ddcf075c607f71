/*
 * Drives one frame in a fixed order: debug drawers, the CPU build, the counters, the backend's
 * Submit, then the debug clean-up. Each renderer also remembers the one that was current before
 * it, so that destroying the newest restores its predecessor.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/QualitySettings.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Debug.h"

namespace engine {
namespace {
Renderer* g_current = nullptr;
}

Renderer::Renderer() : previous_(g_current) { g_current = this; }

Renderer::~Renderer() {
  // A renderer that goes before its runtime must not be called again by it.
  if (Runtime* runtime = Runtime::Current()) runtime->RemoveSystem(this);
  if (g_current == this) g_current = previous_;
}

Renderer* Renderer::Current() { return g_current; }

void Renderer::Render() {
  // Runs first so that lines added by the drawers are in this frame's count.
  Debug::RunDrawers();
  int width = 0, height = 0;
  TargetSize(width, height);
  const FrameData& frame = builder_.Build(width, height, QualitySettings::Current());
  // A full reset: counters not set below reach Submit at zero.
  stats_ = RenderStats{};
  stats_.cameras = static_cast<int>(frame.views.size());
  stats_.renderers = builder_.RendererCount();
  stats_.visibleRenderers = builder_.VisibleCount();
  stats_.lights = static_cast<int>(frame.lights.size());
  for (const CameraView& v : frame.views) {
    stats_.drawCalls += v.opaqueCount + v.transparentCount;
    // Two batches of 3 and 5 instances make 2 draw calls but 8 instances.
    for (int i = 0; i < v.opaqueCount + v.transparentCount; ++i)
      stats_.instances += frame.batches[static_cast<size_t>(v.firstBatch + i)].instanceCount;
  }
  stats_.shadowDrawCalls = frame.shadow.active ? frame.shadow.batchCount : 0;
  stats_.debugLines = static_cast<int>(Debug::LineCount());
  Submit(frame, stats_);
  Debug::EndFrame(Time::UnscaledDeltaTime());
}

}  // namespace engine
