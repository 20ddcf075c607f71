#pragma once
// The OpenGL backend (3.3 core on desktops, ES 3.0 on phones): draws the frame the FrameBuilder made
// into an off-screen target sized by the quality level's resolution scale (multisampled when the
// level asks), then scales it onto the surface (the window). Needs the surface's GL context to be current.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class RenderSurface;

class GLRenderer : public Renderer {
 public:
  // Null with the reason in `error` when a shader does not build on this driver.
  static std::unique_ptr<GLRenderer> Create(RenderSurface& surface, std::string& error);
  ~GLRenderer() override;

  bool Screenshot(const std::string& path) override;
  const char* BackendName() const override { return "gl"; }
  // The driver's name for the GPU ("llvmpipe (LLVM 15.0.6, 256 bits)", ...).
  const std::string& DeviceName() const { return deviceName_; }
  // True when the GPU is the CPU (Mesa's llvmpipe or softpipe, SwiftShader): every pixel costs CPU time.
  bool IsSoftware() const;
  // The last rendered frame, RGBA8, top row first. False before anything was drawn.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // Sends a mesh's vertices now if they changed since the last upload (the frame does this itself
  // for what it draws; benchmarks call it directly). Returns true when it uploaded.
  bool UploadMesh(const class Mesh& mesh);

 protected:
  void TargetSize(int& width, int& height) override;
  void Submit(const FrameData& frame, RenderStats& stats) override;

 private:
  struct Impl;
  explicit GLRenderer(RenderSurface& surface);
  RenderSurface& surface_;
  std::unique_ptr<Impl> impl_;
  std::string deviceName_;
};

}  // namespace engine
