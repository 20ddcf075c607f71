// Camera presets: the mount pose read from the marker objects, and the pose a car of a given size
// gets between the min and the max pose.
#include <gtest/gtest.h>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "player/CameraPreset.h"
#include "support/SceneTestContext.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::CameraPreset;

// Min pose (0, 2, -6) pitched 10°, max pose (0, 6, -14) pitched 30°, for cars of 5 to 40 m.
class CameraPresetTest : public ::testing::Test {
 protected:
  CameraPreset Made(bool withMax, bool firstPerson = false) {
    CameraPreset p;
    p.IsFirstPerson = firstPerson;
    min = ctx.Create("min");
    min->SetLocalPosition({0, 2, -6});
    min->SetLocalRotation(Quaternion::Euler(10, 0, 0));
    p.MinCameraLocalPosition = min;
    if (withMax) {
      max = ctx.Create("max");
      max->SetLocalPosition({0, 6, -14});
      max->SetLocalRotation(Quaternion::Euler(30, 0, 0));
      p.MaxCameraLocalPosition = max;
    }
    p.Init();
    ctx.Step();  // destruction is deferred to the end of the frame
    return p;
  }

  test::SceneTestContext ctx;
  engine::SceneObject* min = nullptr;
  engine::SceneObject* max = nullptr;
};

TEST_F(CameraPresetTest, PoseFollowsTheCarSizeBetweenMinAndMax) {
  const CameraPreset p = Made(true);
  struct Row {
    float size;
    Vector3 position;
    float pitch;
  };
  const Row rows[] = {
      {3, {0, 2, -6}, 10},       // smaller than the min size: the min pose
      {5, {0, 2, -6}, 10},       // exactly the min size
      {22.5f, {0, 4, -10}, 20},  // half-way between 5 and 40
      {40, {0, 6, -14}, 30},     // the max size
      {60, {0, 6, -14}, 30},     // larger: the max pose
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    const Vector3 pos = p.GetLocalPosition(r.size);
    EXPECT_NEAR(pos.x, r.position.x, 1e-4f);
    EXPECT_NEAR(pos.y, r.position.y, 1e-4f);
    EXPECT_NEAR(pos.z, r.position.z, 1e-4f);
    // A normalised blend half-way between two turns about one axis is the middle turn.
    EXPECT_NEAR(Quaternion::Angle(p.GetLocalRotation(r.size), Quaternion::Euler(r.pitch, 0, 0)), 0, 0.05f);
  }
}

TEST_F(CameraPresetTest, InitConsumesTheMarkers) {
  const CameraPreset both = Made(true);
  EXPECT_FALSE(both.MinCameraLocalPosition);
  EXPECT_FALSE(both.MaxCameraLocalPosition);
  EXPECT_EQ(ctx.Scene().Find("min"), nullptr);
  EXPECT_EQ(ctx.Scene().Find("max"), nullptr);

  // Without a max marker every car size gets the min pose.
  const CameraPreset onlyMin = Made(false);
  EXPECT_NEAR(onlyMin.GetLocalPosition(40).z, -6, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(onlyMin.GetLocalRotation(40), Quaternion::Euler(10, 0, 0)), 0, 0.05f);

  // First person sits at the eye point: the markers are dropped unread.
  const CameraPreset eye = Made(true, true);
  EXPECT_EQ(ctx.Scene().Find("min"), nullptr);
  EXPECT_EQ(eye.GetMinLocalPosition, Vector3::Zero());
  EXPECT_EQ(eye.GetLocalPosition(22.5f), Vector3::Zero());
  EXPECT_EQ(eye.GetLocalRotation(22.5f), Quaternion::Identity());
}

TEST_F(CameraPresetTest, EmptySizeRangeUsesTheMinPose) {
  CameraPreset p = Made(true);
  p.MinTargetVehicleSize = p.MaxTargetVehicleSize = 10;
  const Vector3 pos = p.GetLocalPosition(10);
  EXPECT_NEAR(pos.y, 2, 1e-5f);
  EXPECT_NEAR(pos.z, -6, 1e-5f);
}

}  // namespace
