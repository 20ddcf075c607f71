// The GL backend's scene: the sun's shadow map, the sky, then the lit batches of each camera, opaque before
// blended.
#include <cstdint>
#include <cstring>

#include "engine/assets/QualitySettings.h"
#include "engine/core/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/GLRendererImpl.h"
#include "engine/render/Material.h"

namespace engine {

using namespace gl;

// Renders depth only, from the sun's point of view, with one instanced draw per shadow batch. It
// leaves shadowFbo bound, the viewport at shadow-map size and culling off, so the target
// framebuffer has to be bound again before a camera is drawn; DrawView sets the viewport itself.
void GLRenderer::Impl::DrawShadow(const FrameData& frame) {
  const QualityLevel& q = QualitySettings::Current();
  EnsureShadowMap(q.shadowMapSize);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  // glClear obeys the depth mask, so writing must be on before the clear or the old shadows would
  // stay.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // single-sided ground and panels still cast
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth slightly away from the light, more on steep slopes, so that lit
  // surfaces do not shadow themselves.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depth.id);
  glUniformMatrix4fv(depth.viewProjection, 1, GL_FALSE, frame.shadow.viewProjection.m);
  for (int i = 0; i < frame.shadow.batchCount; ++i) {
    const DrawBatch& b = frame.batches[static_cast<size_t>(frame.shadow.firstBatch + i)];
    auto it = meshes.find(b.mesh->Id());
    // A mesh without drawable GPU data is left out of this frame's shadows and the rest carry on.
    if (it == meshes.end() || !it->second.drawable) continue;
    const GpuMesh& g = it->second;
    const MeshPacking::Range& r = g.ranges[static_cast<size_t>(b.subMesh)];
    glBindVertexArray(g.vao);
    BindInstances(static_cast<size_t>(b.firstInstance));
    // The offset is in bytes, while r.first counts indices: a range starting at index 300 begins
    // at byte 1200.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)),
                            b.instanceCount);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// Draws `count` batches from `first` with whatever program, blending and depth mask the caller has
// set; the uniforms it writes belong to `lit`, so that program must be in use. DrawView calls it
// once for opaque and once for blended batches.
void GLRenderer::Impl::DrawBatches(const FrameData& frame, int first, int count) {
  // Starting at null makes the first drawn batch upload its material, so nothing is assumed about
  // state left by an earlier call.
  const Material* current = nullptr;
  for (int i = 0; i < count; ++i) {
    const DrawBatch& b = frame.batches[static_cast<size_t>(first + i)];
    auto it = meshes.find(b.mesh->Id());
    if (it == meshes.end() || !it->second.drawable) continue;
    const GpuMesh& g = it->second;
    if (static_cast<size_t>(b.subMesh) >= g.ranges.size()) continue;
    const MeshPacking::Range& r = g.ranges[static_cast<size_t>(b.subMesh)];
    // Neighbouring batches with the same material skip the uniforms, texture and cull state;
    // batches sorted by material therefore cost less.
    if (b.material != current) {
      const Material& m = *b.material;
      current = b.material;
      glUniform4f(lit.baseColor, m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a);
      SetColor3(lit.emission, m.emission);
      glUniform1f(lit.roughness, m.roughness);
      glUniform1f(lit.metalness, m.metalness);
      glUniform1f(lit.worldUvScale, m.worldUvScale);
      // DrawView leaves unit 1 active for the shadow map, so unit 0 must be selected before the
      // base colour is bound.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, TextureFor(m.baseColorTexture.Get()));
      // The mean is held at 0.05 or more: a nearly black texture with a mean of 0.01 is sent as
      // 0.05.
      glUniform1f(lit.worldUvMean, Mathf::Max(TextureMeanGreen(m.baseColorTexture.Get()), 0.05f));
      if (m.doubleSided) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
      }
    }
    glBindVertexArray(g.vao);
    BindInstances(static_cast<size_t>(b.firstInstance));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)),
                            b.instanceCount);
  }
  glBindVertexArray(0);
}

void GLRenderer::Impl::DrawView(const FrameData& frame, const CameraView& view, RenderStats& stats) {
  const Camera& camera = *view.camera;
  glViewport(0, 0, targetWidth, targetHeight);
  // The depth clear below needs depth writing on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (camera.clear == CameraClear::SolidColor) {
    const Color& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Colour is left alone here: the sky pass paints over it, and any other mode keeps what the
    // target already holds.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (camera.clear == CameraClear::Sky) {
    // With no depth test and no depth writes the sky fills the view yet hides nothing drawn after
    // it.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id);
    const Matrix4x4 inverse = view.viewProjection.Inverse();
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, inverse.m);
    glUniform3f(sky.cameraPos, view.position.x, view.position.y, view.position.z);
    SetColor3(sky.top, camera.skyTop);
    SetColor3(sky.horizon, camera.skyHorizon);
    SetColor3(sky.bottom, camera.skyBottom);
    const Vector3 towardsSun = frame.sun.towardsLight.Normalized();
    glUniform3f(sky.sunDirection, towardsSun.x, towardsSun.y, towardsSun.z);
    SetColor3(sky.sunColor, frame.sun.present ? frame.sun.color : Color::Black());
    glUniform1f(sky.cloudCover, Mathf::Clamp01(camera.cloudCover));
    glUniform1i(sky.cloudOctaves, QualitySettings::Current().skyDetail);
    // The three vertices carry no attributes, but a core profile still wants a vertex array bound
    // to draw.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
  }

  glEnable(GL_DEPTH_TEST);
  glUseProgram(lit.id);
  glUniformMatrix4fv(lit.viewProjection, 1, GL_FALSE, view.viewProjection.m);
  glUniform3f(lit.cameraPos, view.position.x, view.position.y, view.position.z);
  const Vector3 sunDir = frame.sun.towardsLight.Normalized();
  glUniform3f(lit.sunDirection, sunDir.x, sunDir.y, sunDir.z);
  SetColor3(lit.sunColor, frame.sun.present ? frame.sun.color : Color::Black());
  // The sky lights what the sun does not reach, dimmer than it looks.
  SetColor3(lit.ambientTop, view.ambientTop * 0.45f);
  SetColor3(lit.ambientBottom, view.ambientBottom * 0.45f);
  // The haze takes the sky's horizon, or the clear colour when the camera shows no sky.
  SetColor3(lit.fogColor, camera.clear == CameraClear::Sky ? camera.skyHorizon : camera.backgroundColor);
  glUniform2f(lit.fogStartDensity, camera.fogStart, Mathf::Max(camera.fogDensity, 0.0f));
  glUniform1f(lit.surfaceDetail, QualitySettings::Current().surfaceDetail > 0 ? 1.0f : 0.0f);
  // Needs both a shadow pass in this frame and an existing map; otherwise the shader is told so
  // and unit 1 gets texture 0.
  const bool shadows = frame.shadow.active && shadowTexture != 0;
  glUniform1f(lit.shadowsOn, shadows ? 1.0f : 0.0f);
  // Shadow-map coordinates straight from world space: [-1, 1] clip to [0, 1] happens in the shader.
  glUniformMatrix4fv(lit.shadowMatrix, 1, GL_FALSE, frame.shadow.viewProjection.m);
  // One and a half shadow texels in world units: a texel of 0.04 gives an offset of 0.06.
  glUniform1f(lit.shadowNormalOffset, frame.shadow.worldTexel * 1.5f);
  // The size of one texel in texture coordinates, 1/2048 for a 2048 map, and 0 before a map exists
  // to avoid dividing by zero.
  const float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
  glUniform2f(lit.shadowTexel, texel, texel);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture : 0);
  const GLsizei lightCount = static_cast<GLsizei>(frame.lights.size());
  if (lightCount > 0) {
    // The arrays hold kMaxFrameLights entries of four floats, so frame.lights must not be longer
    // than that.
    float pr[FrameBuilder::kMaxFrameLights * 4], ci[FrameBuilder::kMaxFrameLights * 4],
        dout[FrameBuilder::kMaxFrameLights * 4];
    for (GLsizei i = 0; i < lightCount; ++i) {
      const FrameLight& l = frame.lights[static_cast<size_t>(i)];
      // Copies four floats from the start of each field, so these fields must stay four packed
      // floats.
      std::memcpy(pr + i * 4, &l.positionRange, sizeof(float) * 4);
      std::memcpy(ci + i * 4, &l.colorInner, sizeof(float) * 4);
      std::memcpy(dout + i * 4, &l.directionOuter, sizeof(float) * 4);
    }
    glUniform4fv(lit.lightPositionRange, lightCount, pr);
    glUniform4fv(lit.lightColorInner, lightCount, ci);
    glUniform4fv(lit.lightDirectionOuter, lightCount, dout);
  }
  // A view's batches are contiguous, opaque first: with firstBatch 10, seven opaque and three
  // blended, this draws 10 to 16 and the blended call 17 to 19.
  DrawBatches(frame, view.firstBatch, view.opaqueCount);

  // Blended things: glass, then particles, trails, text and lines, none writing depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawBatches(frame, view.firstBatch + view.opaqueCount, view.transparentCount);
  DrawParticles(view, stats);

  DrawUnlit(view, stats);
  // Restored so that later clears and draws can write depth again.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
