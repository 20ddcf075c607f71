#pragma once
// A renderer with no GPU: the same culling, visibility, batching and upload bookkeeping as the GL
// backend, so gameplay code that asks IsVisible() behaves the same in tests, and benchmarks measure
// the CPU side of a frame.
#include <cstdint>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace engine {

class HeadlessRenderer : public Renderer {
 public:
  explicit HeadlessRenderer(int width = 1280, int height = 720) : width_(width), height_(height) {}

  void SetTargetSize(int width, int height);
  bool Screenshot(const std::string& path) override;
  const char* BackendName() const override { return "headless"; }

 protected:
  void TargetSize(int& width, int& height) override;
  void Submit(const FrameData& frame, RenderStats& stats) override;

 private:
  struct Uploaded {
    uint64_t version;
    size_t vertices;
  };
  int width_;
  int height_;
  std::unordered_map<ObjectId, Uploaded, ObjectIdHash> uploaded_;
};

}  // namespace engine
