// The GL backend's shader programs, their uniforms, and the fixed vertex layouts of the streamed passes.
#include <fmt/format.h>

#include <cstdint>

#include "engine/render/GLRendererImpl.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/shaders/Shaders.h"

namespace engine {

using namespace gl;

namespace {

// What the driver says about a shader or a program that failed to build.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The reported length counts the closing NUL and is 0 when the driver has nothing to say, so the
  // buffer is at least one byte long.
  std::string info(static_cast<size_t>(length > 1 ? length : 1), '\0');
  if (program) {
    glGetProgramInfoLog(object, length, nullptr, info.data());
  } else {
    glGetShaderInfoLog(object, length, nullptr, info.data());
  }
  return info.c_str();
}

// Gives back a compiled shader the caller must delete, or 0 with the driver's log in error. The
// log has to be fetched before the shader is deleted.
GLuint CompileStage(GLenum stage, const std::string& text, const char* name, std::string& error) {
  const GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = fmt::format("shader \"{}\" ({}) does not compile: {}", name,
                        stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(s, false));
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Finds the source by name, compiles both stages and links them. On failure it returns 0 with the
// reason in error and has already deleted whatever it made.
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
  // Both are still attached, so GL only marks them here and frees them when the program goes;
  // deleting p later is enough.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = fmt::format("shader \"{}\" does not link: {}", name, InfoLog(p, true));
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace

// Needs a current GL context. A false return leaves the programs built so far in their ids, and
// Destroy frees them.
bool GLRenderer::Impl::Init(std::string& error) {
  gles = !epoxy_is_desktop_gl();
  lit.id = BuildProgram("lit", gles, error);
  // Each build runs only if the one before it succeeded, which keeps error on the first failure:
  // if sky fails, particle, unlit and ui become 0 without touching the message, so testing ui.id
  // covers all six.
  depth.id = lit.id ? BuildProgram("depth", gles, error) : 0;
  sky.id = depth.id ? BuildProgram("sky", gles, error) : 0;
  particle.id = sky.id ? BuildProgram("particle", gles, error) : 0;
  unlit.id = particle.id ? BuildProgram("unlit", gles, error) : 0;
  ui.id = unlit.id ? BuildProgram("ui", gles, error) : 0;
  if (!ui.id) return false;

  // A name the linked program does not use gives -1, and GL silently ignores values set at
  // location -1.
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
  lit.worldUvScale = at(lit.id, "uWorldUvScale");
  lit.worldUvMean = at(lit.id, "uWorldUvMean");
  lit.surfaceDetail = at(lit.id, "uSurfaceDetail");
  lit.fogColor = at(lit.id, "uFogColor");
  lit.fogStartDensity = at(lit.id, "uFogStartDensity");
  depth.viewProjection = at(depth.id, "uViewProjection");
  sky.inverseViewProjection = at(sky.id, "uInverseViewProjection");
  sky.cameraPos = at(sky.id, "uCameraPos");
  sky.top = at(sky.id, "uSkyTop");
  sky.horizon = at(sky.id, "uSkyHorizon");
  sky.bottom = at(sky.id, "uSkyBottom");
  sky.sunDirection = at(sky.id, "uSunDirection");
  sky.sunColor = at(sky.id, "uSunColor");
  sky.cloudCover = at(sky.id, "uCloudCover");
  sky.cloudOctaves = at(sky.id, "uCloudOctaves");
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
  // glUniform1i writes to the program in use and the value stays with it, so setting the units
  // once here is enough.
  glUniform1i(lit.baseMap, 0);
  glUniform1i(lit.shadowMap, 1);
  glUseProgram(particle.id);
  glUniform1i(particle.texture, 0);
  glUseProgram(unlit.id);
  glUniform1i(unlit.texture, 0);
  glUseProgram(ui.id);
  glUniform1i(ui.texture, 0);
  glUseProgram(0);

  // TextureFor returns this opaque white pixel for a null or empty texture, so there is still
  // something to bind.
  const uint8_t pixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // GL's default minifying filter expects mipmaps; with only level 0 the texture would count as
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The core profile refuses to draw without a bound vertex array, even when the draw takes no
  // vertex attributes.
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
  // Passing no data only makes the buffer and leaves it bound; asking for 1024 bytes allocates
  // 1536. The attribute pointers below record the buffer's id, which later refills keep, so the
  // layout is set once.
  particleInstances.Upload(GL_ARRAY_BUFFER, nullptr, 1024);
  for (GLuint a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    // Eight floats make one particle, 32 bytes: attribute 1 starts at byte 0 and attribute 2 at
    // byte 16.
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>((a - 1) * 4 * sizeof(float))));
    glVertexAttribDivisor(a, 1);
  }

  glGenVertexArrays(1, &unlitVao);
  glBindVertexArray(unlitVao);
  unlitVertices.Upload(GL_ARRAY_BUFFER, nullptr, 1024);
  // Nine floats give a stride of 36 bytes, with the uv at byte 12 and the colour at byte 20.
  // Whatever fills unlitVertices has to write that order.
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
  // The offsets below need UiVertex to begin with eight packed floats: position, uv at byte 8,
  // colour at byte 16.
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
  // Lets a fragment at exactly the cleared depth of 1.0 pass, which the default GL_LESS would
  // reject.
  glDepthFunc(GL_LEQUAL);
  CheckErrors("setting up");
  return true;
}

}  // namespace engine
