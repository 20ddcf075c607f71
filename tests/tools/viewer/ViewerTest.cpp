// The viewer's framing (every corner of what it shows lands inside the picture, and the subject fills
// a good part of it) and the contact sheet's layout and scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Bounds.h"
#include "engine/core/Matrix4x4.h"
#include "viewer/ContactSheet.h"
#include "viewer/ViewFraming.h"

namespace {

using engine::Vector3;

// Where a world point lands in a picture seen from the pose: x, y in [-1, 1] inside the frame.
Vector3 Project(const viewer::CameraPose& pose, const Vector3& p, float fov, float aspect) {
  const Vector3 local = engine::Quaternion::Inverse(pose.rotation) * (p - pose.position);
  const float t = std::tan(fov * 0.5f * 3.14159265f / 180.0f);
  return {local.x / (local.z * t * aspect), local.y / (local.z * t), local.z};
}

TEST(ViewFraming, ModelsAndTracksFitTheFrame) {
  struct Row {
    Vector3 center, size;
    bool track;
    float minSpan;  // the subject covers at least this share of the frame's width or height
  } rows[] = {
      {{0, 0.7f, 0}, {1.8f, 1.4f, 4.5f}, false, 0.55f},  // a car
      {{0, 1.0f, 0}, {2.0f, 2.0f, 5.2f}, false, 0.55f},  // a van
      {{3, 0.5f, -2}, {0.3f, 0.3f, 0.3f}, false, 0.5f},  // something small off the origin
      {{0, 5, 0}, {900, 10, 600}, true, 0.5f},           // a race circuit
      {{100, 0, 50}, {300, 40, 300}, true, 0.5f},        // a town, tall buildings included
  };
  const float fov = 40, aspect = 1.6f;
  for (const Row& r : rows) {
    const engine::Bounds b(r.center, r.size);
    const viewer::CameraPose pose =
        r.track ? viewer::FrameTrack(b, fov, aspect) : viewer::FrameModel(b, fov, aspect);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    const Vector3 e = b.extents;
    for (int i = 0; i < 8; ++i) {
      const Vector3 corner =
          b.center + Vector3{i & 1 ? e.x : -e.x, i & 2 ? (r.track ? 0 : e.y) : -e.y, i & 4 ? e.z : -e.z};
      const Vector3 q = Project(pose, corner, fov, aspect);
      ASSERT_GT(q.z, 0) << "a corner behind the camera";
      ASSERT_LT(q.z, pose.farClip);
      EXPECT_LE(std::abs(q.x), 1.0f);
      EXPECT_LE(std::abs(q.y), 1.0f);
      minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y),
      maxY = std::max(maxY, q.y);
    }
    EXPECT_GE(std::max((maxX - minX) / 2, (maxY - minY) / 2), r.minSpan) << "subject too small in the frame";
  }
}

TEST(ContactSheet, ShrinksByBlockAveragesAndLaysOutInRows) {
  // Three 4 x 2 pictures: a flat colour, a left/right split, a checker of 0 and 200.
  auto make = [](auto colour) {
    viewer::Picture p;
    p.width = 4;
    p.height = 2;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c) p.rgb.push_back(static_cast<unsigned char>(colour(x, y)));
    return p;
  };
  std::vector<viewer::Picture> pictures = {make([](int, int) { return 90; }),
                                           make([](int x, int) { return x < 2 ? 10 : 250; }),
                                           make([](int x, int y) { return (x + y) % 2 ? 200 : 0; })};
  viewer::Picture odd;  // another size: left out
  odd.width = 3;
  odd.height = 3;
  odd.rgb.assign(27, 255);
  pictures.push_back(odd);
  std::vector<int> skipped;
  const viewer::Picture sheet = viewer::ComposeSheet(pictures, 2, 2, &skipped);
  // Tiles of 2 x 1, two columns, two rows, 8-pixel gaps around and between.
  EXPECT_EQ(sheet.width, 2 * 2 + 3 * 8);
  EXPECT_EQ(sheet.height, 2 * 1 + 3 * 8);
  EXPECT_EQ(skipped, std::vector<int>{3});
  auto at = [&](int x, int y) { return sheet.rgb[(static_cast<size_t>(y) * sheet.width + x) * 3]; };
  EXPECT_EQ(at(0, 0), 24);                  // background
  EXPECT_EQ(at(8, 8), 90);                  // first tile, top left
  EXPECT_EQ(at(8 + 2 + 8, 8), 10);          // second tile: the left block
  EXPECT_EQ(at(8 + 2 + 8 + 1, 8), 250);     // and the right block
  EXPECT_EQ(at(8, 8 + 1 + 8), 100);         // third tile, second row: 0 and 200 average to 100
  EXPECT_EQ(at(8 + 2 + 8, 8 + 1 + 8), 24);  // no fourth tile
}

}  // namespace
