/*
 * Turns formulas over (u, v) into square RGBA pictures and saves them as PNG files. WriteAll walks
 * the list from Recipes, has Draw evaluate each recipe's texel function once per texel, and hands
 * the bytes to the PNG writer, stopping at the first failure. The recipes layer value noise, its
 * octave sum and hashed specks, which all wrap their lattice at the tile's edge so the pictures
 * join without a seam. No state is kept between calls, and fixed seeds tell the layers apart.
 */
#include "texgen/SurfaceTextures.h"

#include <fmt/format.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace texgen {

namespace {

// Unsigned wrap-around is part of the mixing, and the shifts fold high bits into low ones so
// neighbouring cells get unrelated values. Changing a constant redraws every picture.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result can be 0 but never 1.
float Unit(uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

// The slope is zero at t = 0 and t = 1, so blended cells meet without a visible crease.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Octaves of tiling noise, each twice as fine and half as strong; 0..1.
float Fbm(float u, float v, int cells, int octaves, uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    // Doubling keeps a whole number of cells per tile in each octave, which tiling depends on.
    sum += SurfaceTextures::TilingNoise(u, v, cells << o, seed + static_cast<uint32_t>(o) * 101u) * weight;
    total += weight;
    weight *= 0.5f;
  }
  // Dividing by the summed weights keeps the range: three octaves weigh 1 + 0.5 + 0.25 = 1.75. At
  // least one octave is needed.
  return sum / total;
}

// A speck per lattice cell where the cell's hash says so: 1 inside its disc, 0 outside.
float Specks(float u, float v, int cells, float chance, float radius, uint32_t seed) {
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  float best = 0;
  // A disc's centre can lie anywhere in its cell, so discs of neighbouring cells reach into this
  // one. One ring of neighbours is enough while the radius is at most one cell.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = cx + dx, gy = cy + dy;
      // The hash takes the wrapped cell but the position below keeps the unwrapped one: cell -1
      // looks like the last cell yet lies just left of 0, so a disc cut by the edge continues on
      // the other side.
      const uint32_t wx = static_cast<uint32_t>((gx % cells + cells) % cells);
      const uint32_t wy = static_cast<uint32_t>((gy % cells + cells) % cells);
      const uint32_t h = Hash(wx, wy, seed);
      if (Unit(h) > chance) continue;
      const float px = static_cast<float>(gx) + Unit(Hash(wx, wy, seed + 1));
      const float py = static_cast<float>(gy) + Unit(Hash(wx, wy, seed + 2));
      const float d = std::hypot(x - px, y - py);
      // Full strength up to 65% of the radius, then a linear fade: radius 0.32 gives 1 up to 0.208
      // and 0 from 0.32. Overlapping discs keep the stronger value instead of adding up.
      best = std::max(best, std::clamp((radius - d) / (radius * 0.35f), 0.0f, 1.0f));
    }
  }
  return best;
}

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Rgb AsphaltGrain(float u, float v) {
  const float grain = Fbm(u, v, 16, 4, 11);
  const float stones = Specks(u, v, 96, 0.45f, 0.32f, 12);
  const float tar = Specks(u, v, 24, 0.08f, 0.45f, 13);
  // Kept within a fifth of white: tyre marks must stay the darkest thing on a road.
  const float patches = Fbm(u, v, 2, 2, 14);
  float k = 0.74f + 0.10f * grain + 0.05f * stones - 0.05f * tar + 0.20f * patches;
  return {k, k, k * 1.01f};
}

}  // namespace

// Blends the hashed values of the four surrounding lattice corners. With 4 cells, u = 0.9375 gives
// x = 3.75, between corner 3 and corner 4, which wraps to corner 0. The floor and the double
// modulo also handle negative coordinates; cells must be above zero.
float SurfaceTextures::TilingNoise(float u, float v, int cells, uint32_t seed) {
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  auto at = [&](int gx, int gy) {
    return Unit(Hash(static_cast<uint32_t>((gx % cells + cells) % cells),
                     static_cast<uint32_t>((gy % cells + cells) % cells), seed));
  };
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

std::vector<SurfaceRecipe> SurfaceTextures::Recipes() {
  std::vector<SurfaceRecipe> r;
  r.push_back({"Asphalt", 256, AsphaltGrain});
  // The road's u runs across it, a tile every 4 m: two darker bands per tile where the wheels run.
  r.push_back({"RaceAsphalt", 256, [](float u, float v) {
                 Rgb c = AsphaltGrain(u, v);
                 float worn = 0;
                 for (float centre : {0.3f, 0.7f}) {
                   // A bell curve: full wear at the centre, about 0.37 at 0.09 away. At the tile's
                   // edge it is practically zero, so the bands need no wrapping.
                   const float d = std::fabs(u - centre) / 0.09f;
                   worn = std::max(worn, std::exp(-d * d));
                 }
                 // Rubber laid unevenly along the line.
                 worn *= 0.6f + 0.4f * Fbm(u, v, 4, 2, 21);
                 return Scale(c, 1.0f - 0.14f * worn);
               }});
  r.push_back({"Grass", 256, [](float u, float v) {
                 const float patches = Fbm(u, v, 4, 3, 31);
                 const float blades = Fbm(u, v, 64, 2, 32);
                 const Rgb lush{0.80f, 1.0f, 0.78f}, dry{1.0f, 0.92f, 0.60f};
                 const float tufts = Fbm(u, v, 16, 2, 33);
                 // Noise below a third is pure lush and above about 0.89 pure dry. The brightness
                 // weights add up to 1, so the tint is never exceeded.
                 return Scale(Mix(lush, dry, std::clamp(patches * 1.8f - 0.6f, 0.0f, 1.0f)),
                              0.58f + 0.22f * blades + 0.20f * tufts);
               }});
  r.push_back({"Sand", 256, [](float u, float v) {
                 // A whole number of ripples (12) fits the tile, so the sine meets itself at the
                 // edge; the noise bends them by up to 0.4 of a ripple.
                 const float ripples =
                     0.5f + 0.5f * std::sin((v * 12.0f + 0.4f * Fbm(u, v, 4, 2, 41)) * 6.2831853f);
                 const float grains = Fbm(u, v, 128, 1, 42);
                 const float k = 0.80f + 0.08f * ripples + 0.12f * grains;
                 return Rgb{k, k * 0.97f, k * 0.92f};
               }});
  r.push_back({"Gravel", 256, [](float u, float v) {
                 const float stones = Specks(u, v, 40, 0.9f, 0.55f, 51);
                 const float shade = TilingNoise(u, v, 40, 52);
                 const float fine = Fbm(u, v, 64, 2, 53);
                 // The shade noise varies brightness from stone to stone. The sum can reach 1.15,
                 // which Draw clips to white.
                 const float k = 0.60f + 0.25f * fine + stones * (0.15f + 0.15f * shade);
                 return Rgb{k, k * 0.98f, k * 0.95f};
               }});
  r.push_back({"Dirt", 256, [](float u, float v) {
                 const float clods = Fbm(u, v, 8, 4, 61);
                 const float pebbles = Specks(u, v, 48, 0.3f, 0.35f, 62);
                 const float k = 0.66f + 0.30f * clods + 0.08f * pebbles;
                 return Rgb{k, k * 0.96f, k * 0.90f};
               }});
  // Paint over concrete, worn through in places by the tyres.
  r.push_back({"Kerb", 128, [](float u, float v) {
                 const float grain = Fbm(u, v, 32, 3, 71);
                 // Wear starts where the noise passes 0.62 and is full from 0.82, so most of the
                 // noise range leaves the paint whole.
                 const float wear = std::clamp((Fbm(u, v, 8, 3, 72) - 0.62f) * 5.0f, 0.0f, 1.0f);
                 const float k = 0.86f + 0.14f * grain;
                 return Mix(Rgb{k, k, k}, Rgb{0.55f, 0.55f, 0.55f}, wear * 0.6f);
               }});
  // A storey of wall with one window, tiled up and along a building: frame, dark glass, a sill.
  r.push_back({"Facade", 256, [](float u, float v) {
                 const float grain = Fbm(u, v, 32, 3, 81);
                 const float wall = 0.82f + 0.18f * grain;
                 const bool inFrame = u > 0.22f && u < 0.78f && v > 0.22f && v < 0.68f;
                 const bool inGlass = u > 0.25f && u < 0.75f && v > 0.25f && v < 0.65f;
                 const bool sill = u > 0.2f && u < 0.8f && v >= 0.68f && v < 0.72f;
                 // The glass lies inside the frame's rectangle, so it must be tested first or the
                 // frame would cover it.
                 if (inGlass) {
                   // Sky caught in the upper panes, darker below; a mullion down the middle.
                   if (std::fabs(u - 0.5f) < 0.012f) return Rgb{0.9f, 0.9f, 0.9f};
                   // Falls from 0.5 at the top of the glass (v = 0.25) to 0.25 at its bottom (v =
                   // 0.65).
                   const float sky = 0.25f + 0.25f * (0.65f - v) / 0.4f;
                   return Rgb{sky * 0.8f, sky * 0.9f, sky * 1.1f};
                 }
                 if (inFrame || sill) return Rgb{1, 1, 1};
                 return Rgb{wall, wall, wall};
               }});
  // Curtain wall: glass panels in a grid of light mullions.
  r.push_back({"GlassFacade", 128, [](float u, float v) {
                 const float gu = std::fmod(u * 2.0f, 1.0f), gv = std::fmod(v * 2.0f, 1.0f);
                 // Each of the 2 by 2 panels carries half a bar on every side; the halves join
                 // across panels and across the tile's edge.
                 if (gu < 0.04f || gu > 0.96f || gv < 0.05f || gv > 0.95f) return Rgb{1, 1, 1};
                 const float sheen = 0.55f + 0.3f * (1.0f - gv) + 0.1f * TilingNoise(u, v, 2, 91);
                 return Rgb{sheen * 0.85f, sheen * 0.92f, sheen};
               }});
  return r;
}

bool SurfaceTextures::Draw(const SurfaceRecipe& recipe, SurfaceImage& out, std::string& error) {
  const int n = recipe.size;
  // A power of two has a single bit set, so n & (n - 1) is zero. On failure the output image is
  // left untouched.
  if (n < 16 || n > 2048 || (n & (n - 1)) != 0) {
    error = fmt::format("texture \"{}\": size {} is not a power of two in 16..2048", recipe.name, n);
    return false;
  }
  out.name = recipe.name;
  out.size = n;
  // Filling with 255 also sets alpha to opaque; the loop writes only red, green and blue.
  out.rgba.assign(static_cast<size_t>(n) * static_cast<size_t>(n) * 4u, 255);
  auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Sampling at texel centres keeps u and v strictly between 0 and 1.
      const Rgb c = recipe.texel((static_cast<float>(x) + 0.5f) / static_cast<float>(n),
                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(n));
      uint8_t* p = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)) * 4u];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
    }
  }
  return true;
}

bool SurfaceTextures::WriteAll(const std::string& assets, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(assets) / "textures" / "ground";
  std::error_code ec;
  // The error code is not read: if the folder cannot be made, the first picture fails to write and
  // that is reported. Pictures written before a failure stay on disk.
  std::filesystem::create_directories(folder, ec);
  for (const SurfaceRecipe& recipe : Recipes()) {
    SurfaceImage image;
    if (!Draw(recipe, image, error)) return false;
    const std::string path = (folder / (recipe.name + ".png")).string();
    if (!stbi_write_png(path.c_str(), image.size, image.size, 4, image.rgba.data(), image.size * 4)) {
      error = fmt::format("{}: cannot be written", path);
      return false;
    }
  }
  return true;
}

}  // namespace texgen
