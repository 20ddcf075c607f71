// The ground pictures: each tiles without a seam, is far from flat, stays within the factors the
// materials expect, draws the same bytes twice, and a size that would not halve down to its mip
// levels is refused by name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "texgen/SurfaceTextures.h"

namespace {

using texgen::SurfaceImage;
using texgen::SurfaceRecipe;
using texgen::SurfaceTextures;

float Luma(const SurfaceImage& img, int x, int y) {
  const uint8_t* p =
      &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.size) + static_cast<size_t>(x)) * 4u];
  return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.0f;
}

SurfaceImage Draw(const SurfaceRecipe& r) {
  SurfaceImage img;
  std::string error;
  EXPECT_TRUE(SurfaceTextures::Draw(r, img, error)) << error;
  return img;
}

TEST(SurfaceTextures, EveryPictureTilesIsNotFlatAndKeepsItsFactorsInRange) {
  const std::vector<SurfaceRecipe> recipes = SurfaceTextures::Recipes();
  ASSERT_GE(recipes.size(), 7u);
  for (const SurfaceRecipe& r : recipes) {
    SCOPED_TRACE(r.name);
    const SurfaceImage img = Draw(r);
    const int n = img.size;
    ASSERT_EQ(n & (n - 1), 0);
    // Across the wrap (last column to the first, last row to the first) the picture changes no more
    // than between neighbours inside it: no seam where it repeats.
    double inside = 0, wrap = 0;
    for (int k = 0; k < n; ++k) {
      inside += std::fabs(Luma(img, n / 2, k) - Luma(img, n / 2 - 1, k)) +
                std::fabs(Luma(img, k, n / 2) - Luma(img, k, n / 2 - 1));
      wrap +=
          std::fabs(Luma(img, 0, k) - Luma(img, n - 1, k)) + std::fabs(Luma(img, k, 0) - Luma(img, k, n - 1));
    }
    EXPECT_LT(wrap, inside * 2.0 + 0.5) << "a seam where the picture repeats";
    double sum = 0, sq = 0, lo = 1, hi = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const double l = Luma(img, x, y);
        sum += l, sq += l * l, lo = std::min(lo, l), hi = std::max(hi, l);
      }
    const double mean = sum / (n * n), spread = std::sqrt(std::max(0.0, sq / (n * n) - mean * mean));
    EXPECT_GT(spread, 0.02) << "flat";
    EXPECT_GT(mean, 0.55);
    EXPECT_LE(hi, 1.0);
    EXPECT_GE(lo, 0.15);
    // The same recipe, the same bytes.
    EXPECT_EQ(Draw(r).rgba, img.rgba);
  }
}

TEST(SurfaceTextures, TheRaceRoadIsDarkerWhereTheWheelsRun) {
  for (const SurfaceRecipe& r : SurfaceTextures::Recipes()) {
    if (r.name != "RaceAsphalt") continue;
    const SurfaceImage img = Draw(r);
    auto column = [&](float u) {
      double s = 0;
      const int x = static_cast<int>(u * static_cast<float>(img.size));
      for (int y = 0; y < img.size; ++y) s += Luma(img, x, y);
      return s / img.size;
    };
    EXPECT_LT(column(0.3f), column(0.5f) * 0.95);
    EXPECT_LT(column(0.7f), column(0.5f) * 0.95);
    return;
  }
  FAIL() << "no RaceAsphalt recipe";
}

TEST(SurfaceTextures, NoiseRepeatsAtTheTileEdge) {
  for (float v : {0.1f, 0.37f, 0.8f}) {
    EXPECT_NEAR(SurfaceTextures::TilingNoise(0.0f, v, 8, 3), SurfaceTextures::TilingNoise(1.0f, v, 8, 3),
                1e-5f);
    EXPECT_NEAR(SurfaceTextures::TilingNoise(v, 0.0f, 8, 3), SurfaceTextures::TilingNoise(v, 1.0f, 8, 3),
                1e-5f);
  }
}

TEST(SurfaceTextures, SizesThatDoNotHalveEvenlyAreRefusedByName) {
  for (int size : {0, 8, 100, 384, 4096}) {
    SurfaceRecipe r{"Odd", size, [](float, float) { return texgen::Rgb{}; }};
    SurfaceImage img;
    std::string error;
    EXPECT_FALSE(SurfaceTextures::Draw(r, img, error)) << size;
    EXPECT_NE(error.find("texture \"Odd\""), std::string::npos) << error;
    EXPECT_NE(error.find(std::to_string(size)), std::string::npos) << error;
  }
}

}  // namespace
