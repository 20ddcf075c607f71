#pragma once
// The rendering system plugged into the loop: each Render() builds the frame on the CPU (shared
// FrameBuilder: culling, visibility stamps, light picking, batching) and hands it to the backend.
// GLRenderer draws it with OpenGL; HeadlessRenderer keeps the same scene semantics with no GPU (tests,
// benchmarks, servers).
#include <string>

#include "engine/core/RuntimeSystem.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Renderer : public RuntimeSystem {
 public:
  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer created last that still exists, or null.
  static Renderer* Current();

  void Render() override;
  // Writes the last rendered frame to a PNG; false (logged) when it cannot.
  virtual bool Screenshot(const std::string& path) = 0;
  virtual const char* BackendName() const = 0;

  const RenderStats& Stats() const { return stats_; }
  const FrameData& LastFrame() const { return builder_.Frame(); }
  const Material& DefaultMaterial() const { return builder_.DefaultMaterial(); }

 protected:
  // Pixel size of what the frame draws into.
  virtual void TargetSize(int& width, int& height) = 0;
  virtual void Submit(const FrameData& frame, RenderStats& stats) = 0;

 private:
  FrameBuilder builder_;
  RenderStats stats_;
  Renderer* previous_;
};

}  // namespace engine
