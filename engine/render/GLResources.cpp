// What the GL backend keeps on the GPU: meshes, textures, font atlases, the off-screen targets and the shadow
// map, and when they go.
#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/render/GLRendererImpl.h"
#include "engine/render/Texture.h"

namespace engine {

using namespace gl;

// Needs the context to be current. It also runs after Init stopped halfway, which works because
// ids start at 0 and GL ignores deleting 0. Ids such as white keep their old values, so this Impl
// must not draw afterwards.
void GLRenderer::Impl::Destroy() {
  for (auto& [id, m] : meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  meshes.clear();
  for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
  textures.clear();
  GLuint programs[] = {lit.id, depth.id, sky.id, particle.id, unlit.id, ui.id};
  for (auto& [atlas, id] : fontTextures) glDeleteTextures(1, &id);
  fontTextures.clear();
  for (GLuint p : programs)
    if (p) glDeleteProgram(p);
  glDeleteTextures(1, &white);
  glDeleteTextures(1, &shadowTexture);
  glDeleteFramebuffers(1, &shadowFbo);
  glDeleteVertexArrays(1, &emptyVao);
  glDeleteVertexArrays(1, &particleVao);
  glDeleteVertexArrays(1, &unlitVao);
  glDeleteVertexArrays(1, &uiVao);
  uiVertices.Release();
  glDeleteBuffers(1, &quadVbo);
  instances.Release();
  particleInstances.Release();
  unlitVertices.Release();
  ReleaseTargets();
}

void GLRenderer::Impl::ReleaseTargets() {
  glDeleteFramebuffers(1, &msaaFbo);
  glDeleteRenderbuffers(1, &msaaColor);
  glDeleteRenderbuffers(1, &msaaDepth);
  glDeleteFramebuffers(1, &resolveFbo);
  glDeleteRenderbuffers(1, &resolveColor);
  glDeleteRenderbuffers(1, &resolveDepth);
  // Submit takes a non-zero msaaFbo as the sign of multisampling, so after a switch to no samples
  // a stale id would send the frame into a deleted framebuffer.
  msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
}

void GLRenderer::Impl::CheckErrors(const char* where) {
  // GL can hold several error flags and each call returns and clears one, hence the loop. An error
  // may stem from any GL call since the last check, not just from the step named in where.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    // Logging stops after 16 errors over the renderer's whole life, so one repeated every frame
    // cannot flood the log; the flags are still cleared.
    if (glErrorsLogged < 16) log::Error("OpenGL error 0x{:x} while {}", e, where);
    ++glErrorsLogged;
  }
}

void GLRenderer::Impl::EnsureTargets(int width, int height, int samples) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // Clamped before the comparison below: asking for 8 where the driver allows 4 compares as 4 each
  // frame, instead of rebuilding every time.
  samples = std::min(samples, static_cast<int>(maxSamples));
  if (samples < 2) samples = 0;
  // targetSamples starts at -1, so the first call cannot match and does build.
  if (width == targetWidth && height == targetHeight && samples == targetSamples) return;
  ReleaseTargets();
  targetWidth = width;
  targetHeight = height;
  targetSamples = samples;
  hasFrame = false;

  // The resolved target: what is shown and what screenshots read. It has its own depth only when
  // the scene draws straight into it (no multisampling).
  glGenFramebuffers(1, &resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glGenRenderbuffers(1, &resolveColor);
  glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
  if (samples == 0) {
    glGenRenderbuffers(1, &resolveDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("The {}x{} render target is incomplete", width, height);
  if (samples > 0) {
    glGenFramebuffers(1, &msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log::Error("The {}x{} multisampled render target ({} samples) is incomplete", width, height, samples);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  CheckErrors("making the render targets");
}

void GLRenderer::Impl::EnsureShadowMap(int size) {
  // shadowSize starts at 0, so the first real size builds the map. Another size replaces both
  // texture and framebuffer; on the first build the deletes see 0 and do nothing.
  if (size == shadowSize) return;
  glDeleteTextures(1, &shadowTexture);
  glDeleteFramebuffers(1, &shadowFbo);
  shadowSize = size;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling now returns the result of a comparison instead of a depth, and the linear filter can
  // blend neighbouring results. A reference of 0.4 against a stored 0.5 passes and gives 1; 0.6
  // gives 0. The shader has to read it through a shadow sampler.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  const GLenum none = GL_NONE;
  // There is no colour attachment, so drawing and reading colour are turned off. ES has no
  // glDrawBuffer, hence the array form.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("The {}x{} shadow map is incomplete", size, size);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  CheckErrors("making the shadow map");
}

// Finds or makes the mesh's entry and uploads only what changed. The pointer stays valid while
// other meshes are added, since unordered_map does not move its elements, but not once
// ReleaseUnused drops the entry. stats may be null.
GLRenderer::Impl::GpuMesh* GLRenderer::Impl::PrepareMesh(const Mesh& mesh, RenderStats* stats) {
  GpuMesh& g = meshes[mesh.Id()];
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLsizei stride = MeshPacking::kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // The per-instance attributes are only switched on here; BindInstances gives them their buffer
    // and offsets.
    for (int k = 0; k < kInstanceVec4s; ++k) {
      glEnableVertexAttribArray(kInstanceFirstAttribute + static_cast<GLuint>(k));
      glVertexAttribDivisor(kInstanceFirstAttribute + static_cast<GLuint>(k), 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);  // part of the vertex array's state
    glBindVertexArray(0);
  }
  // Vertices and triangles have separate versions, so a mesh that only moves its vertices does not
  // send its indices again.
  const bool vertices = g.version != mesh.Version();
  const bool topology = g.topology != mesh.TopologyVersion();
  if (!vertices && !topology) return &g;

  // The index buffer binding lives in the vertex array, so this is what points the
  // GL_ELEMENT_ARRAY_BUFFER uploads below at g.ibo.
  glBindVertexArray(g.vao);
  if (vertices) {
    MeshPacking::PackVertices(mesh, staging);
    const size_t bytes = staging.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    if (bytes != g.vboBytes) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), staging.data(), GL_DYNAMIC_DRAW);
      g.vboBytes = bytes;
    } else {
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging.data());
    }
    g.vertexCount = mesh.VertexCount();
    g.version = mesh.Version();
    if (stats) {
      ++stats->meshUploads;
      stats->uploadBytes += bytes;
    }
  }
  if (topology) {
    g.largestIndex = MeshPacking::PackIndices(mesh, indexStaging, g.ranges);
    const size_t bytes = indexStaging.size() * sizeof(uint32_t);
    if (bytes != g.iboBytes) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), indexStaging.data(),
                   GL_STATIC_DRAW);
      g.iboBytes = bytes;
    } else {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), indexStaging.data());
    }
    g.topology = mesh.TopologyVersion();
  }
  glBindVertexArray(0);
  // Indices past the vertices would read outside the buffer: such a mesh is not drawn.
  g.drawable = g.vertexCount > 0 && g.largestIndex < g.vertexCount;
  // Three vertices allow indices 0 to 2, so a largest index of 3 fails the test, as does a mesh
  // with no vertices. warned keeps it to one message per entry.
  if (!g.drawable && !g.warned) {
    log::Error("Mesh \"{}\" is not drawn: its triangles use vertex {} of {}", mesh.Name(), g.largestIndex,
               g.vertexCount);
    g.warned = true;
  }
  return &g;
}

GLuint GLRenderer::Impl::TextureFor(const Texture* texture) {
  if (!texture || texture->Width() <= 0) return white;
  GpuTexture& t = textures[texture->Id()];
  // An unchanged texture costs only a look-up. A changed one keeps its id and has its storage
  // replaced.
  if (t.id && t.version == texture->Version()) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 of the image (its top) goes to t = 0, matching glTF's uv convention.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->Pixels().data());
  // The minifying filter reads the smaller levels, so they have to be rebuilt after each upload.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  t.version = texture->Version();
  // Worked out once here rather than read back from the last mip level on every pixel.
  uint64_t green = 0;
  const std::vector<uint8_t>& px = texture->Pixels();
  // Starts at 1 and steps by 4 to visit green alone. Two pixels with green 255 and 0 sum to 255,
  // and 255 / (255 * 2) gives 0.5. A full-green 8192x8192 picture would overflow a 32-bit sum.
  for (size_t i = 1; i < px.size(); i += 4) green += px[i];
  t.meanGreen = px.empty() ? 1.0f : static_cast<float>(green) / (255.0f * static_cast<float>(px.size() / 4));
  return t.id;
}

float GLRenderer::Impl::TextureMeanGreen(const Texture* texture) const {
  if (!texture) return 1.0f;
  auto it = textures.find(texture->Id());
  return it == textures.end() ? 1.0f : it->second.meanGreen;
}

GLuint GLRenderer::Impl::FontTexture(const FontAtlas& atlas) {
  // Entries are keyed by the atlas's address and last until Destroy, so the pixels are uploaded
  // once, on first use.
  GLuint& id = fontTextures[&atlas];
  if (id) return id;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows here are one byte per pixel; with the default alignment of 4, a 5-pixel row would be read
  // as 8 bytes and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

void GLRenderer::Impl::BindInstances(size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instances.id);
  // GL 3.3 and ES 3.0 have no first-instance argument for instanced draws, so the start goes into
  // the attribute offsets: for k = 2 that is base + 32 bytes. The mesh's vertex array must be
  // bound, as it stores these pointers.
  const size_t base = firstInstance * sizeof(InstanceData);
  for (int k = 0; k < kInstanceVec4s; ++k) {
    glVertexAttribPointer(kInstanceFirstAttribute + static_cast<GLuint>(k), 4, GL_FLOAT, GL_FALSE,
                          sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + static_cast<size_t>(k) * 4 * sizeof(float)));
  }
}

void GLRenderer::Impl::ReleaseUnused() {
  // An id that no longer resolves means the object is gone, and its GPU names go with it. Submit
  // calls this after drawing, because pointers PrepareMesh returned for erased entries become
  // invalid.
  std::erase_if(meshes, [](auto& e) {
    if (Object::Resolve(e.first)) return false;
    glDeleteVertexArrays(1, &e.second.vao);
    glDeleteBuffers(1, &e.second.vbo);
    glDeleteBuffers(1, &e.second.ibo);
    return true;
  });
  std::erase_if(textures, [](auto& e) {
    if (Object::Resolve(e.first)) return false;
    glDeleteTextures(1, &e.second.id);
    return true;
  });
}

}  // namespace engine
