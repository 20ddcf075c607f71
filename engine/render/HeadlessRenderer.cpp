/*
 * Stands in for a drawing backend by filling in the frame's statistics. Submit compares mesh
 * versions with the table kept from earlier frames to count uploads, then walks RenderWorld's
 * particles, trails and texts once per camera view, so something two cameras show counts twice.
 * The UI is counted once per frame.
 */
#include "engine/render/HeadlessRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiDrawSource.h"
#include "engine/render/WorldText.h"

namespace engine {

// Ignored as a whole unless both sides are positive: 0 x 600 keeps the previous width and height.
void HeadlessRenderer::SetTargetSize(int width, int height) {
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
}

bool HeadlessRenderer::Screenshot(const std::string& path) {
  log::Error("Screenshot \"{}\" refused: the headless renderer draws no pixels", path);
  return false;
}

void HeadlessRenderer::TargetSize(int& width, int& height) {
  width = width_;
  height = height_;
}

void HeadlessRenderer::Submit(const FrameData& frame, RenderStats& stats) {
  // The same once-per-changed-mesh rule the GL backend follows, counted instead of sent.
  for (const Mesh* mesh : frame.meshes) {
    // A mesh seen for the first time gets a zeroed entry, which the version check below compares
    // against.
    Uploaded& u = uploaded_[mesh->Id()];
    if (u.version == mesh->Version()) continue;
    u.version = mesh->Version();
    u.vertices = mesh->VertexCount();
    ++stats.meshUploads;
    stats.uploadBytes += mesh->VertexCount() * MeshPacking::kFloatsPerVertex * sizeof(float);
  }
  const RenderWorld& world = RenderWorld::Get();
  for (const CameraView& v : frame.views) {
    for (const ParticleSystem* p : world.particles)
      if (v.camera->cullingMask.Contains(p->Owner().Layer())) stats.particles += p->ParticleCount();
    for (const TrailRenderer* t : world.trails) {
      if (!v.camera->cullingMask.Contains(t->Owner().Layer())) continue;
      // A segment joins a point to the one before it, unless the point starts a new strip: 5
      // points with a strip starting at index 3 give 3 segments.
      for (int i = 1; i < t->PointCount(); ++i)
        if (!t->PointAt(i).startsStrip) ++stats.trailSegments;
    }
    for (const WorldText* t : world.texts)
      if (v.camera->cullingMask.Contains(t->Owner().Layer()))
        for (size_t i = 0; i < t->text.size();) {
          // The loop has no step of its own; this call moves `i` past the character it reads.
          const uint32_t cp = FontAtlas::NextCodepoint(t->text, i);
          stats.textGlyphs += cp != ' ' && cp != '\n' ? 1 : 0;
        }
  }
  // The screen-space UI: built the same way, counted instead of drawn.
  if (UiDrawSource* ui = UiDrawSource::Current())
    if (const UiDrawList* list = ui->BuildUiDrawList(frame.targetWidth, frame.targetHeight)) {
      stats.uiDrawCalls = static_cast<int>(list->batches.size());
      stats.uiVertices = static_cast<int>(list->vertices.size());
    }
  // Forget meshes that are gone, now and then, so the table does not grow with churn.
  if (frame.stamp % 256 == 0)
    std::erase_if(uploaded_, [](const auto& e) { return !Object::Resolve(e.first); });
}

}  // namespace engine
