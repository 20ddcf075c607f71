#pragma once
// Tiling pictures of the ground surfaces and the kerbs. Each texel holds the linear factor the
// material's colour is multiplied by (about 0.55..1), so the material's plain colour is also what a
// surface shows when its picture cannot be read. Drawn from a hash of the texel's lattice cell, never
// from a random stream: the same code gives the same bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace texgen {

struct Rgb {
  float r = 1, g = 1, b = 1;
};

// One picture: `size` texels a side (a power of two, so every mip level halves evenly), tiling in
// both directions; `texel` gives the factor at (u, v) in [0, 1).
struct SurfaceRecipe {
  std::string name;  // file name without ".png"
  int size = 256;
  std::function<Rgb(float u, float v)> texel;
};

struct SurfaceImage {
  std::string name;
  int size = 0;
  std::vector<uint8_t> rgba;  // rows top first
};

class SurfaceTextures {
 public:
  // Asphalt (grain), RaceAsphalt (grain and the darker lines tyres wear into it), Grass, Sand,
  // Gravel, Dirt, Kerb (painted concrete), Facade (a storey with a window) and GlassFacade.
  static std::vector<SurfaceRecipe> Recipes();
  // Draws a recipe. False with "texture \"<name>\": ..." when its size is not a power of two in
  // 16..2048.
  static bool Draw(const SurfaceRecipe& recipe, SurfaceImage& out, std::string& error);
  // Writes <assets>/textures/ground/<name>.png for every recipe.
  static bool WriteAll(const std::string& assets, std::string& error);

  // Value noise of period `cells` in both directions (so it tiles at u, v = 0 and 1), 0..1.
  static float TilingNoise(float u, float v, int cells, uint32_t seed);
};

}  // namespace texgen
