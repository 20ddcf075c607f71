// The GL backend's unlit, blended effects of each camera: particles (sorted far to near unless added light),
// trails, world text and debug lines, streamed every frame.
#include <algorithm>
#include <cstdint>

#include "engine/core/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Debug.h"
#include "engine/render/GLRendererImpl.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {

using namespace gl;

// Draws each system with one instanced call: a four-vertex strip per particle, turned to the
// camera by the right and up vectors. Face culling is left off on return, so a later pass that
// wants it must turn it on.
void GLRenderer::Impl::DrawParticles(const CameraView& view, RenderStats& stats) {
  const RenderWorld& world = RenderWorld::Get();
  if (world.particles.Size() == 0) return;
  glUseProgram(particle.id);
  glUniformMatrix4fv(particle.viewProjection, 1, GL_FALSE, view.viewProjection.m);
  glUniform3f(particle.cameraRight, view.right.x, view.right.y, view.right.z);
  glUniform3f(particle.cameraUp, view.up.x, view.up.y, view.up.z);
  glBindVertexArray(particleVao);
  glDisable(GL_CULL_FACE);
  for (const ParticleSystem* system : world.particles) {
    if (system->ParticleCount() == 0 || !view.camera->cullingMask.Contains(system->Owner().Layer())) continue;
    const auto& ps = system->Particles();
    // Only pairs of squared distance and index are sorted; the system's own particles stay where
    // they are.
    particleOrder.clear();
    for (size_t i = 0; i < ps.size(); ++i)
      particleOrder.push_back({(ps[i].position - view.position).SqrMagnitude(), static_cast<int>(i)});
    // Alpha-blended smoke needs far-to-near; added light does not care.
    if (!system->additive)
      std::sort(particleOrder.begin(), particleOrder.end(),
                [](const auto& a, const auto& b) { return a.first > b.first; });
    particleData.clear();
    for (const auto& [d, i] : particleOrder) {
      const ParticleSystem::Particle& p = ps[static_cast<size_t>(i)];
      // Fraction of life spent. A lifetime of zero or less counts as fully aged, which avoids the
      // division.
      const float t = p.lifetime > 0.0f ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
      // Scales from full size at birth to endSizeScale at death: size 2 with an end scale of 3 is
      // drawn at 4 halfway through.
      const float size = p.size * Mathf::LerpUnclamped(1.0f, system->endSizeScale, t);
      const float alpha = p.color.a * Mathf::LerpUnclamped(1.0f, system->endAlpha, t);
      // This layout must match the attribute pointers below: position and size form attribute 1,
      // colour and alpha attribute 2.
      const float row[8] = {p.position.x, p.position.y, p.position.z, size,
                            p.color.r,    p.color.g,    p.color.b,    alpha};
      particleData.insert(particleData.end(), row, row + 8);
    }
    // Uploaded before the pointers are set, because glVertexAttribPointer records the buffer bound
    // at the time of the call.
    particleInstances.Upload(GL_ARRAY_BUFFER, particleData.data(), particleData.size() * sizeof(float));
    // Each row is 32 bytes; attribute 1 starts at byte 0 and attribute 2 at byte 16.
    for (GLuint a = 1; a <= 2; ++a)
      glVertexAttribPointer(
          a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
          reinterpret_cast<const void*>(static_cast<uintptr_t>((a - 1) * 4 * sizeof(float))));
    const Texture* tex = system->texture.Get();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(tex));
    glUniform1f(particle.useTexture, tex ? 1.0f : 0.0f);
    glUniform1f(particle.additive, system->additive ? 1.0f : 0.0f);
    if (system->additive) {
      // Plain addition gives the same sum in any order, which is why the sort is skipped for these
      // systems. Blending ignores alpha here.
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(ps.size()));
    stats.particles += static_cast<int>(ps.size());
  }
  // An additive system may have come last, so alpha blending is put back for whatever draws next.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
}

// Writes six full vertices instead of using indices, so quads simply follow one another and a
// whole run goes out in one glDrawArrays call. Corners must come in the order given below or the
// two triangles will not form a quad.
void GLRenderer::Impl::AddQuad(const Vector3 c[4], const float uv[4][2], const Color& color) {
  // Two triangles 0-1-2, 2-1-3 (corners: 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right).
  static constexpr int order[6] = {0, 1, 2, 2, 1, 3};
  for (int k : order) {
    // Position, texture coordinates, then colour: the order DrawUnlit's attribute offsets rely on.
    const float v[kUnlitFloats] = {c[k].x,  c[k].y,  c[k].z,  uv[k][0], uv[k][1],
                                   color.r, color.g, color.b, color.a};
    unlitData.insert(unlitData.end(), v, v + kUnlitFloats);
  }
}

// Rebuilt for each view, since ribbons and text may face the camera and culling masks differ.
// Everything goes into one vertex array, and each run records a range of it with its own state.
// Runs are drawn in the order added: trails, text, then debug lines.
void GLRenderer::Impl::BuildUnlit(const CameraView& view, RenderStats& stats) {
  const RenderWorld& world = RenderWorld::Get();
  unlitData.clear();
  runs.clear();
  // Counts vertices, not floats, because runs are handed to glDrawArrays.
  auto vertexCount = [this] { return static_cast<GLint>(unlitData.size() / kUnlitFloats); };

  // Trails: two vertices per point, joined within each strip.
  const double now = Time::GameTime();
  for (const TrailRenderer* trail : world.trails) {
    if (trail->PointCount() < 2 || !view.camera->cullingMask.Contains(trail->Owner().Layer())) continue;
    const GLint first = vertexCount();
    // Keeps the age division below from dividing by zero.
    const float life = trail->lifetime > 0.0f ? trail->lifetime : 1.0f;
    for (int i = 1; i < trail->PointCount(); ++i) {
      const TrailRenderer::Point& a = trail->PointAt(i - 1);
      const TrailRenderer::Point& b = trail->PointAt(i);
      // The point begins a new strip, so nothing may bridge the gap from the one before it.
      if (b.startsStrip) continue;
      const Vector3 along = (b.position - a.position).Normalized();
      Vector3 corners[4];
      float uv[4][2];
      Color colors[2];
      const TrailRenderer::Point* ends[2] = {&a, &b};
      for (int e = 0; e < 2; ++e) {
        const TrailRenderer::Point& p = *ends[e];
        // The subtraction is done in double and narrowed only afterwards, so ages stay exact when
        // the game clock is large. A point laid 0.5 seconds ago with a life of 2 gives 0.25.
        const float t = Mathf::Clamp01(static_cast<float>((now - p.time) / life));
        const Vector3 facing =
            trail->alignment == TrailAlignment::Normal ? p.normal : (view.position - p.position);
        // Perpendicular to both the segment and the facing direction, so the ribbon lies flat to
        // the camera, or to the stored normal. Half the width goes to each side.
        const Vector3 side = Vector3::Cross(facing, along).Normalized() * (trail->WidthAt(t) * 0.5f);
        corners[e * 2] = p.position - side;
        corners[e * 2 + 1] = p.position + side;
        uv[e * 2][0] = uv[e * 2 + 1][0] = t;
        uv[e * 2][1] = 0.0f;
        uv[e * 2 + 1][1] = 1.0f;
        colors[e] = trail->ColorAt(t);
      }
      // Average colour per segment keeps the quad helper simple; segments are short.
      AddQuad(corners, uv, Color::LerpUnclamped(colors[0], colors[1], 0.5f));
      ++stats.trailSegments;
    }
    const GLint count = vertexCount() - first;
    // One run per trail, as each may blend differently. The count is zero when every segment was
    // skipped at a strip start.
    if (count > 0) runs.push_back({first, count, GL_TRIANGLES, 0, trail->additive, true});
  }

  // World text, laid out from the font atlas.
  if (world.texts.Size() > 0 && !fontTried) {
    // Set before loading, so a font that fails to load is not tried again every frame.
    fontTried = true;
    font = FontAtlas::Load(FontAtlas::DefaultFontPath(), kTextPixelHeight);
    if (font) fontTexture = FontTexture(*font);
  }
  if (font) {
    const GLint first = vertexCount();
    for (const WorldText* text : world.texts) {
      if (text->text.empty() || !view.camera->cullingMask.Contains(text->Owner().Layer())) continue;
      const SceneObject& o = text->Owner();
      const Vector3 right = text->faceCamera ? view.right : o.Right();
      const Vector3 up = text->faceCamera ? view.up : o.Up();
      // Makes size the height of one line in metres: size 0.5 with a line height of 40 pixels
      // gives 0.0125 metres per pixel.
      const float k = text->size / font->LineHeight();  // metres per atlas pixel
      const Vector2 extent = font->Measure(text->text);
      // The top left corner of the text block, placed so that the block is centred on the object.
      const Vector3 origin = o.Position() - right * (extent.x * 0.5f * k) + up * (extent.y * 0.5f * k);
      float penX = 0.0f, baseline = font->Ascent();
      // There is no increment here because NextCodepoint moves i past the bytes it decodes.
      for (size_t i = 0; i < text->text.size();) {
        const uint32_t cp = FontAtlas::NextCodepoint(text->text, i);
        if (cp == '\n') {
          penX = 0.0f;
          baseline += font->LineHeight();
          continue;
        }
        const FontAtlas::Glyph* g = font->Find(cp);
        // A character the atlas lacks takes up no space, as the pen is not moved.
        if (!g) continue;
        // A glyph with no area, as a blank usually is, needs no quad but still advances the pen.
        if (g->width > 0.0f && g->height > 0.0f) {
          const float x0 = (penX + g->xOffset) * k, x1 = x0 + g->width * k;
          const float y0 = (baseline + g->yOffset) * k, y1 = y0 + g->height * k;  // downwards from the top
          // Layout runs downwards while up points upwards, hence the subtraction; y1 is the bottom
          // edge and pairs with v1.
          const Vector3 corners[4] = {origin + right * x0 - up * y1, origin + right * x0 - up * y0,
                                      origin + right * x1 - up * y1, origin + right * x1 - up * y0};
          const float uv[4][2] = {{g->u0, g->v1}, {g->u0, g->v0}, {g->u1, g->v1}, {g->u1, g->v0}};
          AddQuad(corners, uv, text->color);
          ++stats.textGlyphs;
        }
        penX += g->advance;
      }
    }
    const GLint count = vertexCount() - first;
    // A single run covers the text of every object, since they share the atlas and the blending.
    if (count > 0) runs.push_back({first, count, GL_TRIANGLES, 2, false, false});
  }

  // Debug lines.
  const auto& lines = Debug::Lines();
  if (!lines.empty()) {
    const GLint first = vertexCount();
    for (const Debug::Line& l : lines) {
      // Two vertices per line in the shared layout. The texture coordinates are zero because lines
      // have no use for them.
      const float v[2 * kUnlitFloats] = {l.from.x,  l.from.y,  l.from.z,  0,         0,         l.color.r,
                                         l.color.g, l.color.b, l.color.a, l.to.x,    l.to.y,    l.to.z,
                                         0,         0,         l.color.r, l.color.g, l.color.b, l.color.a};
      unlitData.insert(unlitData.end(), v, v + 2 * kUnlitFloats);
    }
    runs.push_back({first, vertexCount() - first, GL_LINES, 0, false, false});
  }
}

// Uploads the vertices once, then draws run by run, changing only texture, mode, blending and
// depth offset in between.
void GLRenderer::Impl::DrawUnlit(const CameraView& view, RenderStats& stats) {
  BuildUnlit(view, stats);
  if (runs.empty()) return;
  glUseProgram(unlit.id);
  glUniformMatrix4fv(unlit.viewProjection, 1, GL_FALSE, view.viewProjection.m);
  glBindVertexArray(unlitVao);
  unlitVertices.Upload(GL_ARRAY_BUFFER, unlitData.data(), unlitData.size() * sizeof(float));
  const GLsizei stride = kUnlitFloats * sizeof(float);
  // The offsets are 0, 12 and 20 bytes for position, texture coordinates and colour; they have to
  // change together with the rows written by AddQuad and the debug lines.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
  glDisable(GL_CULL_FACE);
  glActiveTexture(GL_TEXTURE0);
  for (const UnlitRun& r : runs) {
    glBindTexture(GL_TEXTURE_2D, r.textureMode == 2 ? fontTexture : white);
    glUniform1i(unlit.mode, r.textureMode);
    glUniform1f(unlit.additive, r.additive ? 1.0f : 0.0f);
    if (r.additive) {
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Marks lie on the ground they were laid on: pull them forward a little.
    if (r.offset) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -4.0f);
    }
    glDrawArrays(r.mode, r.first, r.count);
    // Switched off straight after the draw, so the offset does not carry over to text that follows
    // a trail.
    if (r.offset) glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glBindVertexArray(0);
}

}  // namespace engine
