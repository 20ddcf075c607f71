/*
 * Holds the GLSL text of six vertex and fragment pairs and completes it for the GL version in use.
 * The bodies have no version line, default precision or tone mapping of their own: Compose puts
 * these in front. Find picks a pair by name from the table in All. The lit, sky, particle and
 * unlit passes compute in linear colour and encode it through LinearToDisplay, while the UI pass
 * writes its colours as they come. Attribute locations and uniform names are a contract with the
 * drawing code, so a change on one side needs the same on the other.
 */
#include "engine/render/shaders/Shaders.h"

namespace engine {
namespace {

// Shared by every fragment stage: colours are lit in linear space and encoded for the display last.
// Shared by every fragment stage: colours are lit in linear space and encoded for the display last.
// Up to the knee the picture keeps its values; above it a soft shoulder takes highlights (the sun, a
// lamp, a sunlit white car) towards white instead of clipping them flat. Then the sRGB curve.
constexpr const char* kDisplay = R"(
vec3 ToneMap(vec3 c) {
  const float knee = 0.8;
  vec3 over = max(c - vec3(knee), vec3(0.0));
  return min(c, vec3(knee)) + (1.0 - knee) * (vec3(1.0) - exp(-over / (1.0 - knee)));
}
vec3 LinearToDisplay(vec3 c) {
  vec3 t = ToneMap(max(c, vec3(0.0)));
  vec3 low = t * 12.92;
  vec3 high = 1.055 * pow(t, vec3(1.0 / 2.4)) - 0.055;
  return mix(low, high, step(vec3(0.0031308), t));
}
)";

// The model matrix arrives as four column attributes rather than a uniform, so one draw can cover
// many instances. Normals go through the inverse transpose, which keeps them perpendicular to the
// surface under uneven scale; one too short to normalise becomes straight up. The shadow position
// is moved along the normal to keep a surface from shadowing itself. Emission and light slots are
// passed flat because they carry modes and indices, which interpolation could disturb.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aEmission;
layout(location = 8) in vec4 aLightsA;
layout(location = 9) in vec4 aLightsB;

uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
flat out vec4 vEmission;
flat out vec4 vLightsA;
flat out vec4 vLightsB;

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 n = transpose(inverse(mat3(model))) * aNormal;
  n = dot(n, n) > 1e-12 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  vWorldPos = world.xyz;
  vNormal = n;
  vUv = aUv;
  vShadowPos = uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0);
  vEmission = aEmission;
  vLightsA = aLightsA;
  vLightsB = aLightsB;
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(
precision highp sampler2DShadow;

uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform float uRoughness;
uniform float uMetalness;
uniform sampler2D uBaseMap;
uniform vec3 uCameraPos;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientTop;
uniform vec3 uAmbientBottom;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowsOn;
uniform vec2 uShadowTexel;
uniform vec4 uLightPositionRange[32];
uniform vec4 uLightColorInner[32];
uniform vec4 uLightDirectionOuter[32];
uniform float uWorldUvScale;
uniform float uWorldUvMean;
uniform float uSurfaceDetail;
uniform vec3 uFogColor;
uniform vec2 uFogStartDensity;

in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
flat in vec4 vEmission;
flat in vec4 vLightsA;
flat in vec4 vLightsB;

out vec4 fragColor;

float SunShadow() {
  if (uShadowsOn < 0.5) return 1.0;
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
  return lit * 0.25;
}

// Lambert diffuse plus a normalised Blinn-Phong highlight; metals tint the highlight and lose the
// diffuse part.
vec3 Shade(vec3 albedo, vec3 n, vec3 v, vec3 l, vec3 radiance) {
  float ndl = max(dot(n, l), 0.0);
  if (ndl <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + v);
  float shininess = exp2(11.0 * (1.0 - clamp(uRoughness, 0.0, 1.0)) + 1.0);
  float highlight = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.1327;
  vec3 specColor = mix(vec3(0.04), albedo, uMetalness);
  vec3 diffuse = albedo * (1.0 - uMetalness);
  return (diffuse + specColor * highlight) * radiance * ndl;
}

// Ground and walls that tile by the metre take their picture from the world position, seen along
// the axis the surface faces most, so a texture needs no UVs and keeps its scale on any size of box.
vec2 SurfaceUv(vec3 n) {
  if (uWorldUvScale <= 0.0) return vUv;
  vec3 a = abs(n);
  vec2 p = a.y >= a.x && a.y >= a.z ? vWorldPos.xz : (a.x >= a.z ? vec2(vWorldPos.z, -vWorldPos.y)
                                                                  : vec2(vWorldPos.x, -vWorldPos.y));
  return p / uWorldUvScale;
}

// Haze over distance, lit towards the sun: far things fade into the sky's horizon colour.
vec3 Fog(vec3 color, vec3 toCamera, float distance) {
  float d = max(distance - uFogStartDensity.x, 0.0) * uFogStartDensity.y;
  float amount = 1.0 - exp(-d * d);
  float towardsSun = pow(max(dot(-toCamera, uSunDirection), 0.0), 8.0);
  vec3 haze = uFogColor + uSunColor * (0.25 * towardsSun);
  return mix(color, haze, amount);
}

void main() {
  vec3 n = normalize(vNormal);
  vec2 uv = SurfaceUv(n);
  vec4 base = uBaseColor * texture(uBaseMap, uv);
  // World-tiled surfaces also take the same picture eight times larger, turned off the grid: the
  // repeat no longer shows and the ground keeps some variation far off, where the mip levels have
  // averaged the fine grain away.
  if (uWorldUvScale > 0.0 && uSurfaceDetail > 0.5) {
    // Relative to the picture's own mean, so the surface keeps its brightness.
    float macro = texture(uBaseMap, mat2(0.6, 0.8, -0.8, 0.6) * uv * 0.125).g / uWorldUvMean;
    base.rgb *= 1.0 + 1.6 * (macro - 1.0);
  }
  if (!gl_FrontFacing) n = -n;
  vec3 toCamera = uCameraPos - vWorldPos;
  float distance = length(toCamera);
  vec3 v = toCamera / max(distance, 1e-4);
  vec3 ambient = mix(uAmbientBottom, uAmbientTop, n.y * 0.5 + 0.5);
  vec3 color = base.rgb * ambient * (1.0 - 0.5 * uMetalness);
  color += Shade(base.rgb, n, v, uSunDirection, uSunColor * SunShadow());
  for (int k = 0; k < 8; ++k) {
    float slot = k < 4 ? vLightsA[k] : vLightsB[k - 4];
    if (slot < 0.0) break;
    int i = int(slot + 0.5);
    vec4 pr = uLightPositionRange[i];
    vec4 ci = uLightColorInner[i];
    vec4 dout = uLightDirectionOuter[i];
    vec3 toLight = pr.xyz - vWorldPos;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-4);
    float x = clamp(d / pr.w, 0.0, 1.0);
    float window = 1.0 - x * x;
    float cone = smoothstep(dout.w, ci.w, dot(-l, dout.xyz));
    color += Shade(base.rgb, n, v, l, ci.rgb * (window * window * cone));
  }
  color += vEmission.w > 1.5 ? uEmission * vEmission.rgb : (vEmission.w > 0.5 ? vEmission.rgb : uEmission);
  fragColor = vec4(LinearToDisplay(Fog(color, v, distance)), base.a);
}
)";

// Uses the same locations for position and matrix as the lit shader, so the same mesh and instance
// layout serves both. Normals and texture coordinates are not read, which means a surface's
// texture cannot cut holes in its depth.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProjection;

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

// Depth comes from the rasteriser, so there is nothing to compute, but OpenGL ES 3.0 still needs a
// fragment stage to link a program.
constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Needs no vertex attributes: vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), a triangle
// that contains the whole screen square. The direction is left multiplied by far.w, a scale that
// the fragment stage's normalize removes while w is positive. The depth written is the middle of
// the range, not the far end, so draw order or depth state has to keep the sky behind the scene.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;

out vec3 vDirection;

void main() {
  // One triangle over the whole screen, made from the vertex number.
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  // Homogeneous form so the interpolation across the screen stays exact.
  vDirection = far.xyz - uCameraPos * far.w;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Both gradients give the horizon colour at y = 0, so the halves meet without a seam. Clouds are
// looked up at d.xz / y, which grows without limit near the horizon; the y > 0.02 test bounds it,
// and the fade starts from zero at that same height so no edge shows. Dividing by the summed
// weights keeps the noise in the same range for any octave count, and counts above 6 add nothing.
// With a cover of 0.4, clouds begin at noise 0.6 and are full at 0.9.
constexpr const char* kSkyFragment = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uCloudCover;
uniform int uCloudOctaves;

in vec3 vDirection;
out vec4 fragColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float Noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = p - i;
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0)), f.x), f.y);
}

void main() {
  vec3 d = normalize(vDirection);
  float y = d.y;
  vec3 c = y >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(y, 0.6)) : mix(uSkyHorizon, uSkyBottom, pow(-y, 0.4));
  float towardsSun = max(dot(d, uSunDirection), 0.0);
  // Glow round the sun, then its disc (about a degree across, soft at the rim).
  c += uSunColor * (0.35 * pow(towardsSun, 48.0) + 0.12 * pow(towardsSun, 6.0));
  c += uSunColor * 4.0 * smoothstep(0.99985, 0.99993, towardsSun);
  // Clouds on a plane far above: a few octaves of value noise, thinning into the horizon haze.
  if (uCloudOctaves > 0 && uCloudCover > 0.0 && y > 0.02) {
    vec2 p = d.xz / y * 1.2;
    float sum = 0.0, weight = 0.5, total = 0.0;
    for (int o = 0; o < 6; ++o) {
      if (o >= uCloudOctaves) break;
      sum += Noise(p) * weight;
      total += weight;
      p = p * 2.03 + vec2(17.0, 5.0);
      weight *= 0.5;
    }
    float n = sum / total;
    float cover = smoothstep(1.0 - uCloudCover, 1.0 - uCloudCover + 0.3, n) * smoothstep(0.02, 0.3, y);
    vec3 cloud = mix(uSkyHorizon, vec3(1.0), 0.55) * (0.75 + 0.25 * n) + uSunColor * 0.15 * towardsSun;
    c = mix(c, cloud, cover * 0.9);
  }
  fragColor = vec4(LinearToDisplay(c), 1.0);
}
)";

// Builds each quad in world space from the camera's right and up vectors, so it faces the view.
// Corners are expected from -0.5 to 0.5, which makes the size a full width: size 2 reaches 1 unit
// to each side. The v coordinate is flipped so that the upper corners take v = 0, the image's top
// row.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vUv;
out vec4 vColor;

void main() {
  vec3 world = aPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
  vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
  vColor = aColor;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Without a texture the quad becomes a soft disc: full alpha up to 0.15 from the centre, none from
// 0.5 on, so the quad's corners never show. Alpha is folded in after the display encoding, so an
// additive particle with alpha 0.25 adds a quarter of its encoded colour.
constexpr const char* kParticleFragment = R"(
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uAdditive;

in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;

void main() {
  float disc = 1.0 - smoothstep(0.15, 0.5, length(vUv - vec2(0.5)));
  vec4 c = uUseTexture > 0.5 ? vColor * texture(uTexture, vUv) : vec4(vColor.rgb, vColor.a * disc);
  vec3 rgb = LinearToDisplay(c.rgb);
  // Additive systems blend ONE, ONE: the alpha is folded into the colour.
  fragColor = uAdditive > 0.5 ? vec4(rgb * c.a, 1.0) : vec4(rgb, c.a);
}
)";

// There is no model matrix here: positions must already be in world space when they are put in the
// vertex buffer.
constexpr const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform mat4 uViewProjection;

out vec2 vUv;
out vec4 vColor;

void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Mode 2 scales only alpha, so the vertex colour keeps its hue at soft edges: alpha 0.8 with
// coverage 0.5 gives 0.4. The texture is applied before the encoding, so its colours are treated
// as linear.
constexpr const char* kUnlitFragment = R"(
uniform sampler2D uTexture;
uniform int uMode;  // 0 colour only, 1 times an RGBA texture, 2 alpha from a one-channel texture
uniform float uAdditive;

in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;

void main() {
  vec4 c = vColor;
  if (uMode == 1) c *= texture(uTexture, vUv);
  if (uMode == 2) c.a *= texture(uTexture, vUv).r;
  vec3 rgb = LinearToDisplay(c.rgb);
  fragColor = uAdditive > 0.5 ? vec4(rgb * c.a, 1.0) : vec4(rgb, c.a);
}
)";

// Screen-space UI: window pixels in, display colours out (no gamma step: designers pick UI colours
// as they appear).
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform vec2 uScreenSize;

out vec2 vUv;
out vec4 vColor;

void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The colour goes out without being multiplied by its alpha, so the blend state has to weight it
// by source alpha.
constexpr const char* kUiFragment = R"(
uniform sampler2D uTexture;
uniform int uMode;  // 0 colour only, 1 times an RGBA texture, 2 alpha from a one-channel texture

in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;

void main() {
  vec4 c = vColor;
  if (uMode == 1) c *= texture(uTexture, vUv);
  if (uMode == 2) c.a *= texture(uTexture, vUv).r;
  fragColor = c;
}
)";

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// pointers from Find stay valid.
const std::vector<ShaderSource>& Shaders::All() {
  static const std::vector<ShaderSource> all = {
      {"lit", kLitVertex, kLitFragment},       {"depth", kDepthVertex, kDepthFragment},
      {"sky", kSkyVertex, kSkyFragment},       {"particle", kParticleVertex, kParticleFragment},
      {"unlit", kUnlitVertex, kUnlitFragment}, {"ui", kUiVertex, kUiFragment},
  };
  return all;
}

// The match is exact and case-sensitive; an unknown name gives null, which the caller must check
// for.
const ShaderSource* Shaders::Find(const std::string& name) {
  for (const ShaderSource& s : All())
    if (name == s.name) return &s;
  return nullptr;
}

// The order of the pieces matters: GLSL wants the version line before everything else, and a
// function declared before it is called, so the body comes last.
std::string Shaders::Compose(const char* body, bool gles) {
  std::string text = gles ? "#version 300 es\n" : "#version 330 core\n";
  // GLSL ES has no default float precision in fragment shaders, while desktop GLSL accepts these
  // lines without effect. Shadow samplers have no default either, and the lit fragment body sets
  // its own.
  text += "precision highp float;\nprecision highp int;\n";
  // Every stage may call LinearToDisplay; the vertex stages simply leave it unused.
  text += kDisplay;
  text += body;
  return text;
}

}  // namespace engine
