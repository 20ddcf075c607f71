#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "engine/assets/QualitySettings.h"
#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Debug.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiDrawSource.h"
#include "engine/render/WorldText.h"
#include "engine/render/shaders/Shaders.h"

namespace engine {
namespace {

constexpr GLuint kInstanceFirstAttribute = 3;
constexpr int kInstanceVec4s = static_cast<int>(sizeof(InstanceData) / (4 * sizeof(float)));
static_assert(sizeof(InstanceData) % (4 * sizeof(float)) == 0, "instance data must be whole vec4s");
constexpr float kTextPixelHeight = 48.0f;
constexpr int kUnlitFloats = 9;  // position 3, uv 2, colour 4

GLuint CompileStage(GLenum stage, const std::string& text, const char* name, std::string& error) {
  const GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    std::string info(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetShaderInfoLog(s, length, nullptr, info.data());
    error = fmt::format("shader \"{}\" ({}) does not compile: {}", name,
                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", info.c_str());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint BuildProgram(const char* name, bool gles, std::string& error) {
  const ShaderSource* source = Shaders::Find(name);
  if (!source) {
    error = fmt::format("shader \"{}\" is missing", name);
    return 0;
  }
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, Shaders::Compose(source->vertex, gles), name, error);
  if (!vs) return 0;
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, Shaders::Compose(source->fragment, gles), name, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
    std::string info(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(p, length, nullptr, info.data());
    error = fmt::format("shader \"{}\" does not link: {}", name, info.c_str());
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void SetColor3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

// A dynamic vertex buffer that grows and is orphaned before each refill.
struct StreamBuffer {
  GLuint id = 0;
  size_t capacity = 0;

  void Upload(GLenum target, const void* data, size_t bytes) {
    if (!id) glGenBuffers(1, &id);
    glBindBuffer(target, id);
    if (bytes > capacity) {
      capacity = bytes + bytes / 2;
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0 && data) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
  void Release() {
    if (id) glDeleteBuffers(1, &id);
    id = 0;
    capacity = 0;
  }
};

}  // namespace

struct GLRenderer::Impl {
  struct LitProgram {
    GLuint id = 0;
    GLint viewProjection, shadowMatrix, shadowNormalOffset, baseColor, emission, roughness, metalness,
        baseMap, cameraPos, sunDirection, sunColor, ambientTop, ambientBottom, shadowMap, shadowsOn,
        shadowTexel, lightPositionRange, lightColorInner, lightDirectionOuter;
  };
  struct SimpleProgram {
    GLuint id = 0;
    GLint viewProjection = -1;
  };
  struct SkyProgram {
    GLuint id = 0;
    GLint inverseViewProjection, cameraPos, top, horizon, bottom;
  };
  struct ParticleProgram {
    GLuint id = 0;
    GLint viewProjection, cameraRight, cameraUp, texture, useTexture, additive;
  };
  struct UnlitProgram {
    GLuint id = 0;
    GLint viewProjection, texture, mode, additive;
  };
  struct UiProgram {
    GLuint id = 0;
    GLint screenSize, texture, mode;
  };
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    size_t vboBytes = 0, iboBytes = 0;
    uint64_t version = 0, topology = 0;
    size_t vertexCount = 0;
    uint32_t largestIndex = 0;
    std::vector<MeshPacking::Range> ranges;
    bool drawable = false;
    bool warned = false;
  };
  struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
  };

  bool gles = false;
  LitProgram lit;
  SimpleProgram depth;
  SkyProgram sky;
  ParticleProgram particle;
  UnlitProgram unlit;
  UiProgram ui;

  std::unordered_map<ObjectId, GpuMesh, ObjectIdHash> meshes;
  std::unordered_map<ObjectId, GpuTexture, ObjectIdHash> textures;
  GLuint white = 0;
  GLuint emptyVao = 0;

  StreamBuffer instances;
  StreamBuffer particleInstances;
  StreamBuffer unlitVertices;
  StreamBuffer uiVertices;
  GLuint particleVao = 0, quadVbo = 0, unlitVao = 0, uiVao = 0;
  std::unordered_map<const FontAtlas*, GLuint> uiFonts;

  // Off-screen targets.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  int targetWidth = 0, targetHeight = 0, targetSamples = -1;
  bool hasFrame = false;

  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;

  std::unique_ptr<FontAtlas> font;
  bool fontTried = false;
  GLuint fontTexture = 0;

  std::vector<float> staging;
  std::vector<uint32_t> indexStaging;
  std::vector<float> particleData;
  std::vector<std::pair<float, int>> particleOrder;
  std::vector<float> unlitData;
  struct UnlitRun {
    GLint first;
    GLsizei count;
    GLenum mode;
    int textureMode;
    bool additive;
    bool offset;
  };
  std::vector<UnlitRun> runs;
  int glErrorsLogged = 0;

  bool Init(std::string& error);
  void Destroy();
  void EnsureTargets(int width, int height, int samples);
  void EnsureShadowMap(int size);
  GpuMesh* PrepareMesh(const Mesh& mesh, RenderStats* stats);
  GLuint TextureFor(const Texture* texture);
  void BindInstances(size_t firstInstance);
  void DrawShadow(const FrameData& frame);
  void DrawView(const FrameData& frame, const CameraView& view, RenderStats& stats);
  void DrawBatches(const FrameData& frame, int first, int count);
  void DrawParticles(const CameraView& view, RenderStats& stats);
  void BuildUnlit(const CameraView& view, RenderStats& stats);
  void AddQuad(const Vector3 corners[4], const float uv[4][2], const Color& color);
  void DrawUi(int screenWidth, int screenHeight, RenderStats& stats);
  GLuint FontTexture(const FontAtlas& atlas);
  void CheckErrors(const char* where);
};

bool GLRenderer::Impl::Init(std::string& error) {
  gles = !epoxy_is_desktop_gl();
  lit.id = BuildProgram("lit", gles, error);
  depth.id = lit.id ? BuildProgram("depth", gles, error) : 0;
  sky.id = depth.id ? BuildProgram("sky", gles, error) : 0;
  particle.id = sky.id ? BuildProgram("particle", gles, error) : 0;
  unlit.id = particle.id ? BuildProgram("unlit", gles, error) : 0;
  ui.id = unlit.id ? BuildProgram("ui", gles, error) : 0;
  if (!ui.id) return false;

  auto at = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
  lit.viewProjection = at(lit.id, "uViewProjection");
  lit.shadowMatrix = at(lit.id, "uShadowMatrix");
  lit.shadowNormalOffset = at(lit.id, "uShadowNormalOffset");
  lit.baseColor = at(lit.id, "uBaseColor");
  lit.emission = at(lit.id, "uEmission");
  lit.roughness = at(lit.id, "uRoughness");
  lit.metalness = at(lit.id, "uMetalness");
  lit.baseMap = at(lit.id, "uBaseMap");
  lit.cameraPos = at(lit.id, "uCameraPos");
  lit.sunDirection = at(lit.id, "uSunDirection");
  lit.sunColor = at(lit.id, "uSunColor");
  lit.ambientTop = at(lit.id, "uAmbientTop");
  lit.ambientBottom = at(lit.id, "uAmbientBottom");
  lit.shadowMap = at(lit.id, "uShadowMap");
  lit.shadowsOn = at(lit.id, "uShadowsOn");
  lit.shadowTexel = at(lit.id, "uShadowTexel");
  lit.lightPositionRange = at(lit.id, "uLightPositionRange");
  lit.lightColorInner = at(lit.id, "uLightColorInner");
  lit.lightDirectionOuter = at(lit.id, "uLightDirectionOuter");
  depth.viewProjection = at(depth.id, "uViewProjection");
  sky.inverseViewProjection = at(sky.id, "uInverseViewProjection");
  sky.cameraPos = at(sky.id, "uCameraPos");
  sky.top = at(sky.id, "uSkyTop");
  sky.horizon = at(sky.id, "uSkyHorizon");
  sky.bottom = at(sky.id, "uSkyBottom");
  particle.viewProjection = at(particle.id, "uViewProjection");
  particle.cameraRight = at(particle.id, "uCameraRight");
  particle.cameraUp = at(particle.id, "uCameraUp");
  particle.texture = at(particle.id, "uTexture");
  particle.useTexture = at(particle.id, "uUseTexture");
  particle.additive = at(particle.id, "uAdditive");
  unlit.viewProjection = at(unlit.id, "uViewProjection");
  unlit.texture = at(unlit.id, "uTexture");
  unlit.mode = at(unlit.id, "uMode");
  unlit.additive = at(unlit.id, "uAdditive");
  ui.screenSize = at(ui.id, "uScreenSize");
  ui.texture = at(ui.id, "uTexture");
  ui.mode = at(ui.id, "uMode");

  // Samplers: colour maps on unit 0, the shadow map on unit 1.
  glUseProgram(lit.id);
  glUniform1i(lit.baseMap, 0);
  glUniform1i(lit.shadowMap, 1);
  glUseProgram(particle.id);
  glUniform1i(particle.texture, 0);
  glUseProgram(unlit.id);
  glUniform1i(unlit.texture, 0);
  glUseProgram(ui.id);
  glUniform1i(ui.texture, 0);
  glUseProgram(0);

  const uint8_t pixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenVertexArrays(1, &emptyVao);

  // Particles: a unit quad (two triangles as a strip) and per-particle position/size and colour.
  const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenVertexArrays(1, &particleVao);
  glBindVertexArray(particleVao);
  glGenBuffers(1, &quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  particleInstances.Upload(GL_ARRAY_BUFFER, nullptr, 1024);
  for (GLuint a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>((a - 1) * 4 * sizeof(float))));
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &unlitVao);
  glBindVertexArray(unlitVao);
  unlitVertices.Upload(GL_ARRAY_BUFFER, nullptr, 1024);
  const GLsizei stride = kUnlitFloats * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));

  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(uiVao);
  uiVertices.Upload(GL_ARRAY_BUFFER, nullptr, 1024);
  const GLsizei uiStride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);

  glFrontFace(GL_CW);  // clockwise triangles face the viewer in this left-handed engine
  glCullFace(GL_BACK);
  glDepthFunc(GL_LEQUAL);
  CheckErrors("setting up");
  return true;
}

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
  for (auto& [atlas, id] : uiFonts) glDeleteTextures(1, &id);
  uiFonts.clear();
  for (GLuint p : programs)
    if (p) glDeleteProgram(p);
  glDeleteTextures(1, &white);
  glDeleteTextures(1, &fontTexture);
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
  glDeleteFramebuffers(1, &msaaFbo);
  glDeleteRenderbuffers(1, &msaaColor);
  glDeleteRenderbuffers(1, &msaaDepth);
  glDeleteFramebuffers(1, &resolveFbo);
  glDeleteRenderbuffers(1, &resolveColor);
  glDeleteRenderbuffers(1, &resolveDepth);
}

void GLRenderer::Impl::CheckErrors(const char* where) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (glErrorsLogged < 16) log::Error("OpenGL error 0x{:x} while {}", e, where);
    ++glErrorsLogged;
  }
}

void GLRenderer::Impl::EnsureTargets(int width, int height, int samples) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::min(samples, static_cast<int>(maxSamples));
  if (samples < 2) samples = 0;
  if (width == targetWidth && height == targetHeight && samples == targetSamples) return;
  glDeleteFramebuffers(1, &msaaFbo);
  glDeleteRenderbuffers(1, &msaaColor);
  glDeleteRenderbuffers(1, &msaaDepth);
  glDeleteFramebuffers(1, &resolveFbo);
  glDeleteRenderbuffers(1, &resolveColor);
  glDeleteRenderbuffers(1, &resolveDepth);
  msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::Error("The {}x{} shadow map is incomplete", size, size);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  CheckErrors("making the shadow map");
}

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
    for (int k = 0; k < kInstanceVec4s; ++k) {
      glEnableVertexAttribArray(kInstanceFirstAttribute + static_cast<GLuint>(k));
      glVertexAttribDivisor(kInstanceFirstAttribute + static_cast<GLuint>(k), 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);  // part of the vertex array's state
    glBindVertexArray(0);
  }
  const bool vertices = g.version != mesh.Version();
  const bool topology = g.topology != mesh.TopologyVersion();
  if (!vertices && !topology) return &g;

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
  if (t.id && t.version == texture->Version()) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 of the image (its top) goes to t = 0, matching glTF's uv convention.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->Pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  t.version = texture->Version();
  return t.id;
}

void GLRenderer::Impl::BindInstances(size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instances.id);
  const size_t base = firstInstance * sizeof(InstanceData);
  for (int k = 0; k < kInstanceVec4s; ++k) {
    glVertexAttribPointer(kInstanceFirstAttribute + static_cast<GLuint>(k), 4, GL_FLOAT, GL_FALSE,
                          sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + static_cast<size_t>(k) * 4 * sizeof(float)));
  }
}

void GLRenderer::Impl::DrawShadow(const FrameData& frame) {
  const QualityLevel& q = QualitySettings::Current();
  EnsureShadowMap(q.shadowMapSize);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // single-sided ground and panels still cast
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(depth.id);
  glUniformMatrix4fv(depth.viewProjection, 1, GL_FALSE, frame.shadow.viewProjection.m);
  for (int i = 0; i < frame.shadow.batchCount; ++i) {
    const DrawBatch& b = frame.batches[static_cast<size_t>(frame.shadow.firstBatch + i)];
    auto it = meshes.find(b.mesh->Id());
    if (it == meshes.end() || !it->second.drawable) continue;
    const GpuMesh& g = it->second;
    const MeshPacking::Range& r = g.ranges[static_cast<size_t>(b.subMesh)];
    glBindVertexArray(g.vao);
    BindInstances(static_cast<size_t>(b.firstInstance));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)),
                            b.instanceCount);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

void GLRenderer::Impl::DrawBatches(const FrameData& frame, int first, int count) {
  const Material* current = nullptr;
  for (int i = 0; i < count; ++i) {
    const DrawBatch& b = frame.batches[static_cast<size_t>(first + i)];
    auto it = meshes.find(b.mesh->Id());
    if (it == meshes.end() || !it->second.drawable) continue;
    const GpuMesh& g = it->second;
    if (static_cast<size_t>(b.subMesh) >= g.ranges.size()) continue;
    const MeshPacking::Range& r = g.ranges[static_cast<size_t>(b.subMesh)];
    if (b.material != current) {
      const Material& m = *b.material;
      current = b.material;
      glUniform4f(lit.baseColor, m.baseColor.r, m.baseColor.g, m.baseColor.b, m.baseColor.a);
      SetColor3(lit.emission, m.emission);
      glUniform1f(lit.roughness, m.roughness);
      glUniform1f(lit.metalness, m.metalness);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, TextureFor(m.baseColorTexture.Get()));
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
      const float t = p.lifetime > 0.0f ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
      const float size = p.size * Mathf::LerpUnclamped(1.0f, system->endSizeScale, t);
      const float alpha = p.color.a * Mathf::LerpUnclamped(1.0f, system->endAlpha, t);
      const float row[8] = {p.position.x, p.position.y, p.position.z, size,
                            p.color.r,    p.color.g,    p.color.b,    alpha};
      particleData.insert(particleData.end(), row, row + 8);
    }
    particleInstances.Upload(GL_ARRAY_BUFFER, particleData.data(), particleData.size() * sizeof(float));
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
      glBlendFunc(GL_ONE, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(ps.size()));
    stats.particles += static_cast<int>(ps.size());
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
}

void GLRenderer::Impl::AddQuad(const Vector3 c[4], const float uv[4][2], const Color& color) {
  // Two triangles 0-1-2, 2-1-3 (corners: 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right).
  static constexpr int order[6] = {0, 1, 2, 2, 1, 3};
  for (int k : order) {
    const float v[kUnlitFloats] = {c[k].x,  c[k].y,  c[k].z,  uv[k][0], uv[k][1],
                                   color.r, color.g, color.b, color.a};
    unlitData.insert(unlitData.end(), v, v + kUnlitFloats);
  }
}

void GLRenderer::Impl::BuildUnlit(const CameraView& view, RenderStats& stats) {
  const RenderWorld& world = RenderWorld::Get();
  unlitData.clear();
  runs.clear();
  auto vertexCount = [this] { return static_cast<GLint>(unlitData.size() / kUnlitFloats); };

  // Trails: two vertices per point, joined within each strip.
  const double now = Time::GameTime();
  for (const TrailRenderer* trail : world.trails) {
    if (trail->PointCount() < 2 || !view.camera->cullingMask.Contains(trail->Owner().Layer())) continue;
    const GLint first = vertexCount();
    const float life = trail->lifetime > 0.0f ? trail->lifetime : 1.0f;
    for (int i = 1; i < trail->PointCount(); ++i) {
      const TrailRenderer::Point& a = trail->PointAt(i - 1);
      const TrailRenderer::Point& b = trail->PointAt(i);
      if (b.startsStrip) continue;
      const Vector3 along = (b.position - a.position).Normalized();
      Vector3 corners[4];
      float uv[4][2];
      Color colors[2];
      const TrailRenderer::Point* ends[2] = {&a, &b};
      for (int e = 0; e < 2; ++e) {
        const TrailRenderer::Point& p = *ends[e];
        const float t = Mathf::Clamp01(static_cast<float>((now - p.time) / life));
        const Vector3 facing =
            trail->alignment == TrailAlignment::Normal ? p.normal : (view.position - p.position);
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
    if (count > 0) runs.push_back({first, count, GL_TRIANGLES, 0, trail->additive, true});
  }

  // World text, laid out from the font atlas.
  if (world.texts.Size() > 0 && !fontTried) {
    fontTried = true;
    font = FontAtlas::Load(FontAtlas::DefaultFontPath(), kTextPixelHeight);
    if (font) {
      glGenTextures(1, &fontTexture);
      glBindTexture(GL_TEXTURE_2D, fontTexture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font->Width(), font->Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                   font->Pixels().data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
  }
  if (font) {
    const GLint first = vertexCount();
    for (const WorldText* text : world.texts) {
      if (text->text.empty() || !view.camera->cullingMask.Contains(text->Owner().Layer())) continue;
      const SceneObject& o = text->Owner();
      const Vector3 right = text->faceCamera ? view.right : o.Right();
      const Vector3 up = text->faceCamera ? view.up : o.Up();
      const float k = text->size / font->LineHeight();  // metres per atlas pixel
      const Vector2 extent = font->Measure(text->text);
      const Vector3 origin = o.Position() - right * (extent.x * 0.5f * k) + up * (extent.y * 0.5f * k);
      float penX = 0.0f, baseline = font->Ascent();
      for (size_t i = 0; i < text->text.size();) {
        const uint32_t cp = FontAtlas::NextCodepoint(text->text, i);
        if (cp == '\n') {
          penX = 0.0f;
          baseline += font->LineHeight();
          continue;
        }
        const FontAtlas::Glyph* g = font->Find(cp);
        if (!g) continue;
        if (g->width > 0.0f && g->height > 0.0f) {
          const float x0 = (penX + g->xOffset) * k, x1 = x0 + g->width * k;
          const float y0 = (baseline + g->yOffset) * k, y1 = y0 + g->height * k;  // downwards from the top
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
    if (count > 0) runs.push_back({first, count, GL_TRIANGLES, 2, false, false});
  }

  // Debug lines.
  const auto& lines = Debug::Lines();
  if (!lines.empty()) {
    const GLint first = vertexCount();
    for (const Debug::Line& l : lines) {
      const float v[2 * kUnlitFloats] = {l.from.x,  l.from.y,  l.from.z,  0,         0,         l.color.r,
                                         l.color.g, l.color.b, l.color.a, l.to.x,    l.to.y,    l.to.z,
                                         0,         0,         l.color.r, l.color.g, l.color.b, l.color.a};
      unlitData.insert(unlitData.end(), v, v + 2 * kUnlitFloats);
    }
    runs.push_back({first, vertexCount() - first, GL_LINES, 0, false, false});
  }
}

void GLRenderer::Impl::DrawView(const FrameData& frame, const CameraView& view, RenderStats& stats) {
  const Camera& camera = *view.camera;
  glViewport(0, 0, targetWidth, targetHeight);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (camera.clear == CameraClear::SolidColor) {
    const Color& c = camera.backgroundColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (camera.clear == CameraClear::Sky) {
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
  const bool shadows = frame.shadow.active && shadowTexture != 0;
  glUniform1f(lit.shadowsOn, shadows ? 1.0f : 0.0f);
  // Shadow-map coordinates straight from world space: [-1, 1] clip to [0, 1] happens in the shader.
  glUniformMatrix4fv(lit.shadowMatrix, 1, GL_FALSE, frame.shadow.viewProjection.m);
  glUniform1f(lit.shadowNormalOffset, frame.shadow.worldTexel * 1.5f);
  const float texel = shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f;
  glUniform2f(lit.shadowTexel, texel, texel);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture : 0);
  const GLsizei lightCount = static_cast<GLsizei>(frame.lights.size());
  if (lightCount > 0) {
    float pr[FrameBuilder::kMaxFrameLights * 4], ci[FrameBuilder::kMaxFrameLights * 4],
        dout[FrameBuilder::kMaxFrameLights * 4];
    for (GLsizei i = 0; i < lightCount; ++i) {
      const FrameLight& l = frame.lights[static_cast<size_t>(i)];
      std::memcpy(pr + i * 4, &l.positionRange, sizeof(float) * 4);
      std::memcpy(ci + i * 4, &l.colorInner, sizeof(float) * 4);
      std::memcpy(dout + i * 4, &l.directionOuter, sizeof(float) * 4);
    }
    glUniform4fv(lit.lightPositionRange, lightCount, pr);
    glUniform4fv(lit.lightColorInner, lightCount, ci);
    glUniform4fv(lit.lightDirectionOuter, lightCount, dout);
  }
  DrawBatches(frame, view.firstBatch, view.opaqueCount);

  // Blended things: glass, then particles, trails, text and lines, none writing depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawBatches(frame, view.firstBatch + view.opaqueCount, view.transparentCount);
  DrawParticles(view, stats);

  BuildUnlit(view, stats);
  if (!runs.empty()) {
    glUseProgram(unlit.id);
    glUniformMatrix4fv(unlit.viewProjection, 1, GL_FALSE, view.viewProjection.m);
    glBindVertexArray(unlitVao);
    unlitVertices.Upload(GL_ARRAY_BUFFER, unlitData.data(), unlitData.size() * sizeof(float));
    const GLsizei stride = kUnlitFloats * sizeof(float);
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
      if (r.offset) glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glBindVertexArray(0);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

GLuint GLRenderer::Impl::FontTexture(const FontAtlas& atlas) {
  GLuint& id = uiFonts[&atlas];
  if (id) return id;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               atlas.Pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

void GLRenderer::Impl::DrawUi(int screenWidth, int screenHeight, RenderStats& stats) {
  UiDrawSource* source = UiDrawSource::Current();
  const UiDrawList* list = source ? source->BuildUiDrawList(screenWidth, screenHeight) : nullptr;
  if (!list || list->batches.empty()) return;
  stats.uiDrawCalls = static_cast<int>(list->batches.size());
  stats.uiVertices = static_cast<int>(list->vertices.size());
  // On top of everything, in order: no depth, blended, both windings (mirrored scales stay visible).
  glViewport(0, 0, targetWidth, targetHeight);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(ui.id);
  glUniform2f(ui.screenSize, static_cast<float>(list->screenWidth > 0 ? list->screenWidth : screenWidth),
              static_cast<float>(list->screenHeight > 0 ? list->screenHeight : screenHeight));
  glBindVertexArray(uiVao);
  uiVertices.Upload(GL_ARRAY_BUFFER, list->vertices.data(), list->vertices.size() * sizeof(UiVertex));
  const GLsizei stride = sizeof(UiVertex);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& b : list->batches) {
    int mode = 0;
    GLuint texture = white;
    if (b.font) {
      mode = 2;
      texture = FontTexture(*b.font);
    } else if (b.texture) {
      mode = 1;
      texture = TextureFor(b.texture);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(ui.mode, mode);
    glDrawArrays(GL_TRIANGLES, b.firstVertex, b.vertexCount);
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// --- GLRenderer ---------------------------------------------------------------------------------------

GLRenderer::GLRenderer(RenderSurface& surface) : surface_(surface), impl_(std::make_unique<Impl>()) {}

std::unique_ptr<GLRenderer> GLRenderer::Create(RenderSurface& surface, std::string& error) {
  std::unique_ptr<GLRenderer> r(new GLRenderer(surface));
  if (!r->impl_->Init(error)) return nullptr;
  const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  r->deviceName_ = device ? device : "";
  log::Info("Renderer: {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)), r->deviceName_);
  return r;
}

bool GLRenderer::IsSoftware() const {
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
    if (deviceName_.find(name) != std::string::npos) return true;
  return false;
}

GLRenderer::~GLRenderer() { impl_->Destroy(); }

void GLRenderer::TargetSize(int& width, int& height) {
  const float scale = QualitySettings::Current().resolutionScale;
  width = std::max(1, static_cast<int>(static_cast<float>(surface_.Width()) * scale + 0.5f));
  height = std::max(1, static_cast<int>(static_cast<float>(surface_.Height()) * scale + 0.5f));
}

bool GLRenderer::UploadMesh(const Mesh& mesh) {
  RenderStats stats;
  impl_->PrepareMesh(mesh, &stats);
  return stats.meshUploads > 0;
}

void GLRenderer::Submit(const FrameData& frame, RenderStats& stats) {
  Impl& g = *impl_;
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
  g.DrawUi(surface_.Width(), surface_.Height(), stats);

  if (g.msaaFbo) {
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
  g.hasFrame = true;
  g.CheckErrors("drawing the frame");

  // Meshes and textures that no longer exist give their GPU memory back now and then.
  if (frame.stamp % 256 == 0) {
    std::erase_if(g.meshes, [](auto& e) {
      if (Object::Resolve(e.first)) return false;
      glDeleteVertexArrays(1, &e.second.vao);
      glDeleteBuffers(1, &e.second.vbo);
      glDeleteBuffers(1, &e.second.ibo);
      return true;
    });
    std::erase_if(g.textures, [](auto& e) {
      if (Object::Resolve(e.first)) return false;
      glDeleteTextures(1, &e.second.id);
      return true;
    });
  }
}

bool GLRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& g = *impl_;
  if (!g.hasFrame) return false;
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
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    log::Error("Screenshot \"{}\" could not be written", path);
    return false;
  }
  log::Info("Screenshot written to {} ({}x{})", path, w, h);
  return true;
}

}  // namespace engine
