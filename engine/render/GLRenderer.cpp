// The frame: targets, uploads, the scene's passes, the UI, then onto the surface; and reading it back.
#include "engine/render/GLRenderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "engine/assets/QualitySettings.h"
#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/render/GLRendererImpl.h"
#include "engine/render/RenderSurface.h"

namespace engine {

// Keeps a reference, so the surface has to outlive the renderer.
GLRenderer::GLRenderer(RenderSurface& surface) : surface_(surface), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<GLRenderer> GLRenderer::Create(RenderSurface& surface, std::string& error) {
  std::unique_ptr<GLRenderer> r(new GLRenderer(surface));
  // Dropping r here runs the destructor, which frees the programs Init had already built.
  if (!r->impl_->Init(error)) return nullptr;
  const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  r->deviceName_ = device ? device : "";
  log::Info("Renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)), r->deviceName_);
  return r;
}

// Searches the name Create stored, so it makes no GL call; the match is case-sensitive.
bool GLRenderer::IsSoftware() const {
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
    if (deviceName_.find(name) != std::string::npos) return true;
  return false;
}

// Destroy makes GL calls, so the context must still be current.
GLRenderer::~GLRenderer() { impl_->Destroy(); }

void GLRenderer::TargetSize(int& width, int& height) {
  const float scale = QualitySettings::Current().resolutionScale;
  // Adding 0.5 rounds to the nearest pixel: 1366 at scale 0.75 is 1024.5, giving 1025. The lower
  // limit of 1 keeps a surface of size 0 from asking for an empty target.
  width = std::max(1, static_cast<int>(static_cast<float>(surface_.Width()) * scale + 0.5f));
  height = std::max(1, static_cast<int>(static_cast<float>(surface_.Height()) * scale + 0.5f));
}

bool GLRenderer::UploadMesh(const Mesh& mesh) {
  // PrepareMesh counts vertex uploads into this local copy, so the frame's own figures stay
  // untouched.
  RenderStats stats;
  impl_->PrepareMesh(mesh, &stats);
  return stats.meshUploads > 0;
}
void GLRenderer::Submit(const FrameData& frame, RenderStats& stats) {
  Impl& g = *impl_;
  // Targets, meshes and instances are made ready before the first pass, since the passes draw from
  // them; msaaFbo is only right to read once EnsureTargets has run.
  g.EnsureTargets(frame.targetWidth, frame.targetHeight, QualitySettings::Current().msaaSamples);
  for (const Mesh* mesh : frame.meshes) g.PrepareMesh(*mesh, &stats);
  g.instances.Upload(GL_ARRAY_BUFFER, frame.instances.data(), frame.instances.size() * sizeof(InstanceData));

  if (frame.shadow.active) g.DrawShadow(frame);

  const GLuint target = g.msaaFbo ? g.msaaFbo : g.resolveFbo;
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  if (frame.views.empty()) {
    // Nothing looks at the scene: show black rather than what the last frame left.
    glViewport(0, 0, g.targetWidth, g.targetHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (const CameraView& view : frame.views) g.DrawView(frame, view, stats);
  // Comes before the resolve and the final copy, so the UI is part of the picture ReadPixels
  // returns. It is given the surface's size, not the target's.
  g.DrawUi(surface_.Width(), surface_.Height(), stats);

  if (g.msaaFbo) {
    // GL resolves samples only between rectangles of equal size, so this copy is one to one and
    // any scaling waits for the next.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    glBlitFramebuffer(0, 0, g.targetWidth, g.targetHeight, 0, 0, g.targetWidth, g.targetHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // Onto the window, scaled when the quality level renders at another resolution.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const bool scaled = g.targetWidth != surface_.Width() || g.targetHeight != surface_.Height();
  glBlitFramebuffer(0, 0, g.targetWidth, g.targetHeight, 0, 0, surface_.Width(), surface_.Height(),
                    GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // ReadPixels works from here on, until EnsureTargets remakes the targets and clears this.
  g.hasFrame = true;
  g.CheckErrors("drawing the frame");

  // Meshes and textures that no longer exist give their GPU memory back now and then.
  if (frame.stamp % 256 == 0) g.ReleaseUnused();
}

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& g = *impl_;
  if (!g.hasFrame) return false;
  // The picture has the target's size, not the window's: a 1920x1080 window at scale 0.5 gives
  // 960x540.
  width = g.targetWidth;
  height = g.targetHeight;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows start at the bottom; images start at the top. Blending may leave alpha below one.
  const size_t row = static_cast<size_t>(width) * 4u;
  std::vector<uint8_t> swap(row);
  // Swaps rows from the outside in, and the middle one of an odd height stays: of 5 rows, 0 swaps
  // with 4 and 1 with 3.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  g.CheckErrors("reading the frame");
  return true;
}

bool GLRenderer::Screenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    log::Error("Screenshot \"{}\" refused: nothing has been rendered yet", path);
    return false;
  }
  // stb returns 0 on failure. The rows have no padding, hence a stride of w * 4.
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    log::Error("Screenshot \"{}\" could not be written", path);
    return false;
  }
  log::Info("Screenshot written to {} ({}x{})", path, w, h);
  return true;
}

}  // namespace engine
