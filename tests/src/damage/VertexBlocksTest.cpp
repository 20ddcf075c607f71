// The blocked working copy of a dented mesh: a dent over it moves every vertex exactly as the
// one-vertex formula does (same bits), whatever the block boxes look like, across a short last
// block, after earlier dents have moved vertices out of their old boxes, with noise and without,
// and leaves the sign of a -0 coordinate outside the dent alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "damage/FalloffTable.h"
#include "damage/VertexBlocks.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/PerlinNoise.h"

namespace {

using engine::Vector3;
using Zavrin::FalloffTable;
using Zavrin::VertexBlocks;

struct Hit {
  Vector3 centre;
  float radius;
  Vector3 step;
};

// The one-vertex formula, vertex by vertex.
void DentOneByOne(std::vector<Vector3>& verts, const Hit& hit, const FalloffTable& falloff, bool noise) {
  const float r2 = hit.radius * hit.radius;
  const float inverseR2 = 1.0f / r2;
  for (Vector3& v : verts) {
    const float dx = v.x - hit.centre.x, dy = v.y - hit.centre.y, dz = v.z - hit.centre.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (!(d2 < r2)) continue;
    const float factor = noise ? engine::PerlinNoise(10 * v.x, 10 * v.y) + 0.5f : 1.0f;
    v = v + hit.step * (falloff(d2 * inverseR2) * factor);
  }
}

// 765 vertices (eleven whole blocks and 61): a 9 x 5 x 17 grid over 2 x 1 x 4 m, so most blocks
// hold a slice of about 0.4 m along z; in the third block every seventh vertex is a scattered point
// anywhere in a 4 x 2 x 6 m box, so its box overlaps all others. One -0 coordinate and one NaN
// vertex, in a block the -0 row's dent reaches, but not them.
std::vector<Vector3> Body() {
  std::vector<Vector3> v;
  uint32_t state = 7;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 765; ++i) {
    if (i / 64 == 2 && i % 7 == 0)
      v.push_back({4 * next() - 2, 2 * next(), 6 * next() - 3});
    else
      v.push_back({-1 + 0.25f * static_cast<float>(i % 9), 0.25f * static_cast<float>(i / 9 % 5),
                   -2 + 0.25f * static_cast<float>(i / 45)});
  }
  v[100] = {-0.0f, 1.5f, -1.5f};
  v[101] = {std::nanf(""), 0, 0};
  return v;
}

bool SameBits(const std::vector<Vector3>& a, const std::vector<Vector3>& b, size_t& first) {
  for (first = 0; first < a.size(); ++first)
    if (std::memcmp(&a[first], &b[first], sizeof(Vector3)) != 0) return false;
  return a.size() == b.size();
}

TEST(VertexBlocks, ADentGivesTheBitsOfTheOneVertexFormula) {
  FalloffTable falloff;
  falloff.Follow(engine::AnimationCurve{engine::Keyframe(0, 1, 0, -2), engine::Keyframe(1, 0, 0, 0)});
  struct Row {
    const char* what;
    std::vector<Hit> hits;
    bool minusZeroStays = false;
  };
  const Row rows[] = {
      {"a small dent at the front", {{{0, 0.5f, 2}, 0.4f, {0, 0, -0.05f}}}},
      {"a dent reaching everything", {{{0, 1, 0}, 9, {0.01f, -0.02f, 0.03f}}}},
      {"a dent on the short last block", {{{0.75f, 0.5f, 1.7f}, 0.3f, {0, -0.1f, 0}}}},
      // The first hit throws the front 3 m back, out of its blocks' old boxes; the second is
      // where those vertices are now, and the third where they were.
      {"dents after vertices left their boxes",
       {{{0, 0.5f, 1.8f}, 0.6f, {0, 0, -3}},
        {{0, 0.5f, -1.3f}, 0.3f, {0, 0.2f, 0}},
        {{0, 0.5f, 1.8f}, 0.5f, {0, 0, 0.1f}}}},
      // A step of +0 across: the -0 vertex is outside and must stay -0 (-0 + 0 is +0).
      {"a +0 step beside a -0 coordinate", {{{0.5f, 0.5f, -1.6f}, 0.5f, {0.0f, -0.0f, -0.02f}}}, true},
      {"a dent that reaches nothing", {{{0, 9, 0}, 1, {0, -1, 0}}}},
  };
  for (bool noise : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (noise ? ", with noise" : ""));
      std::vector<Vector3> expected = Body(), verts = Body();
      VertexBlocks blocks;
      blocks.Assign(verts);
      ASSERT_EQ(blocks.Blocks(), 12u);
      for (const Hit& hit : row.hits) {
        const std::vector<Vector3> before = expected;
        DentOneByOne(expected, hit, falloff, noise);
        size_t first = 0;
        const bool reaches = !SameBits(before, expected, first);
        const bool moved =
            blocks.Dent(hit.centre, hit.radius * hit.radius, hit.step, falloff, noise, 10, verts.data());
        ASSERT_TRUE(SameBits(verts, expected, first))
            << "vertex " << first << ": " << verts[first].x << ", " << verts[first].y << ", "
            << verts[first].z << " instead of " << expected[first].x << ", " << expected[first].y << ", "
            << expected[first].z;
        EXPECT_EQ(moved, reaches) << "reports whether anything moved";
      }
      if (row.minusZeroStays) {
        EXPECT_TRUE(std::signbit(verts[100].x)) << "the -0 outside the dent";
      }
      EXPECT_TRUE(std::isnan(verts[101].x));
    }
  }
}

// Taking the vertices again (a repair) replaces the working copy whole, boxes included.
TEST(VertexBlocks, AssignTakesTheVerticesAgain) {
  FalloffTable falloff;
  falloff.Follow(engine::AnimationCurve::Linear(0, 1, 1, 0));
  const std::vector<Vector3> original = Body();
  std::vector<Vector3> verts = original;
  VertexBlocks blocks;
  blocks.Assign(verts);
  ASSERT_TRUE(blocks.Dent({0, 0.5f, 1.8f}, 0.36f, {0, 0, -3.1f}, falloff, false, 10, verts.data()));
  const Vector3 movedTo = verts[697];  // the grid vertex at (0, 0.5, 1.75)
  ASSERT_LT(movedTo.z, -1.2f);
  verts = original;
  blocks.Assign(verts);
  // Where the dented vertex went there is nothing now; where it was, it is again.
  EXPECT_FALSE(blocks.Dent(movedTo, 0.0025f, {0, 1, 0}, falloff, false, 10, verts.data()));
  std::vector<Vector3> expected = original;
  const Hit again{{0, 0.5f, 1.8f}, 0.3f, {0, 0.1f, 0}};
  DentOneByOne(expected, again, falloff, false);
  ASSERT_TRUE(blocks.Dent(again.centre, 0.09f, again.step, falloff, false, 10, verts.data()));
  size_t first = 0;
  EXPECT_TRUE(SameBits(verts, expected, first)) << "vertex " << first;
}

}  // namespace
