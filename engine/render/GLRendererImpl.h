#pragma once
// The GL backend's state and its parts, shared by the files that do each job: GLPrograms.cpp (shader
// programs and fixed vertex layouts), GLResources.cpp (meshes, textures, fonts and render targets on
// the GPU), GLScenePass.cpp (shadow map, sky, lit batches), GLEffectsPass.cpp (particles, trails,
// world text, debug lines), GLUiPass.cpp (the canvases) and GLRenderer.cpp (the frame). Only those
// include it.
#include <epoxy/gl.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/FrameData.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/MeshPacking.h"
#include "engine/render/RenderStats.h"

namespace engine {

class Mesh;
class Texture;

namespace gl {

constexpr GLuint kInstanceFirstAttribute = 3;
constexpr int kInstanceVec4s = static_cast<int>(sizeof(InstanceData) / (4 * sizeof(float)));
static_assert(sizeof(InstanceData) % (4 * sizeof(float)) == 0, "instance data must be whole vec4s");
constexpr float kTextPixelHeight = 48.0f;
constexpr int kUnlitFloats = 9;  // position 3, uv 2, colour 4

inline void SetColor3(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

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

}  // namespace gl

struct GLRenderer::Impl {
  struct LitProgram {
    GLuint id = 0;
    GLint viewProjection, shadowMatrix, shadowNormalOffset, baseColor, emission, roughness, metalness,
        baseMap, cameraPos, sunDirection, sunColor, ambientTop, ambientBottom, shadowMap, shadowsOn,
        shadowTexel, lightPositionRange, lightColorInner, lightDirectionOuter, worldUvScale, worldUvMean,
        surfaceDetail, fogColor, fogStartDensity;
  };
  struct SimpleProgram {
    GLuint id = 0;
    GLint viewProjection = -1;
  };
  struct SkyProgram {
    GLuint id = 0;
    GLint inverseViewProjection, cameraPos, top, horizon, bottom, sunDirection, sunColor, cloudCover,
        cloudOctaves;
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
    float meanGreen = 1.0f;  // of the picture, for the world-tiled second look-up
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

  gl::StreamBuffer instances;
  gl::StreamBuffer particleInstances;
  gl::StreamBuffer unlitVertices;
  gl::StreamBuffer uiVertices;
  GLuint particleVao = 0, quadVbo = 0, unlitVao = 0, uiVao = 0;
  // One texture per font atlas, the UI's and the world text's alike.
  std::unordered_map<const FontAtlas*, GLuint> fontTextures;

  // Off-screen targets.
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
  int targetWidth = 0, targetHeight = 0, targetSamples = -1;
  bool hasFrame = false;

  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;

  std::unique_ptr<FontAtlas> font;
  bool fontTried = false;
  GLuint fontTexture = 0;  // the world text's, held in fontTextures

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
  // The frame's render targets gone (made again by the next EnsureTargets).
  void ReleaseTargets();
  void EnsureShadowMap(int size);
  GpuMesh* PrepareMesh(const Mesh& mesh, RenderStats* stats);
  GLuint TextureFor(const Texture* texture);
  // The mean green of a texture TextureFor has uploaded (1 for none).
  float TextureMeanGreen(const Texture* texture) const;
  void BindInstances(size_t firstInstance);
  void DrawShadow(const FrameData& frame);
  void DrawView(const FrameData& frame, const CameraView& view, RenderStats& stats);
  void DrawBatches(const FrameData& frame, int first, int count);
  void DrawParticles(const CameraView& view, RenderStats& stats);
  void BuildUnlit(const CameraView& view, RenderStats& stats);
  void DrawUnlit(const CameraView& view, RenderStats& stats);
  void AddQuad(const Vector3 corners[4], const float uv[4][2], const Color& color);
  void DrawUi(int screenWidth, int screenHeight, RenderStats& stats);
  GLuint FontTexture(const FontAtlas& atlas);
  void CheckErrors(const char* where);
  // GPU memory of meshes and textures that no longer exist.
  void ReleaseUnused();
};

}  // namespace engine
