// The shipped camera rig and main-camera templates, loaded from the repository's assets and bound to
// the shipped test car: the chain of four nodes, the chase pose for the car's size, the far chase and
// the driver's view at the car's eye point, and the main camera made from the settings' template.
#include <gtest/gtest.h>

#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/Template.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Quaternion.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/Camera.h"
#include "player/CameraController.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class CameraContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    test::AddFloor(ctx);
    engine::Template* carTemplate = store.Load<engine::Template>("templates/TestCar.json");
    ASSERT_NE(carTemplate, nullptr);
    ctx.runtime.BeginConstruction();
    engine::SceneObject* carObject =
        engine::Instantiate(*carTemplate, Vector3::Zero(), Quaternion::Identity());
    car = carObject->GetComponent<Zavrin::CarController>();
    eye = ctx.Create("Driver Eye", carObject);
    eye->SetLocalPosition({-0.4f, 1.25f, -0.1f});
    car->FirstPersonCameraPos = eye;
    ctx.runtime.EndConstruction();
    engine::Template* rigTemplate = store.Load<engine::Template>("templates/CameraRig.json");
    ASSERT_NE(rigTemplate, nullptr);
    rig = engine::Instantiate(*rigTemplate)->GetComponent<Zavrin::CameraController>();
    ASSERT_NE(rig, nullptr);
  }

  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  Zavrin::CarController* car = nullptr;
  engine::SceneObject* eye = nullptr;
  Zavrin::CameraController* rig = nullptr;
};

TEST_F(CameraContentTest, ShippedRigFollowsTheTestCarThroughItsPresets) {
  // Root, yaw pivot, pitch pivot, mount: each the child of the one before.
  ASSERT_NE(rig->HorizontalRotation.Get(), nullptr);
  EXPECT_EQ(rig->HorizontalRotation->Parent(), &rig->Owner());
  EXPECT_EQ(rig->VerticalRotation->Parent(), rig->HorizontalRotation.Get());
  EXPECT_EQ(rig->CameraParentTransform->Parent(), rig->VerticalRotation.Get());
  ASSERT_GE(rig->CameraPresets.size(), 3u);
  EXPECT_EQ(rig->CameraPresets[0].PresetName, "Chase");
  EXPECT_EQ(rig->CameraPresets[1].PresetName, "Far chase");
  EXPECT_TRUE(rig->CameraPresets[2].IsFirstPerson);

  ASSERT_EQ(engine::Camera::Main(), nullptr);
  ASSERT_TRUE(rig->Initialize(car));
  ctx.Step();
  // The markers are gone; only the mount is left under the pitch pivot.
  EXPECT_EQ(rig->VerticalRotation->ChildCount(), 1u);

  // The 4.2 m test car is at the small end of the chase range (4..16 m): its min pose.
  ASSERT_NEAR(car->Size(), 4.2f, 0.05f);
  const float t = (car->Size() - 4) / 12;
  const Vector3 chase = rig->CameraParentTransform->LocalPosition();
  EXPECT_NEAR(chase.y, 1.8f + (4.5f - 1.8f) * t, 0.01f);
  EXPECT_NEAR(chase.z, -5.8f + (-16 + 5.8f) * t, 0.01f);

  // The camera comes from the shipped BrellMainCamera template.
  engine::Camera* camera = rig->MainCamera.Get();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Owner().Parent(), rig->CameraParentTransform.Get());
  EXPECT_EQ(engine::Camera::Main(), camera);
  EXPECT_EQ(camera->nearClip, 1);
  EXPECT_EQ(camera->farClip, 430);

  rig->SetNextCamera();
  ctx.Simulate(4);
  EXPECT_LT(rig->CameraParentTransform->LocalPosition().z, -9);  // the far chase sits farther back

  rig->SetNextCamera();
  ctx.Simulate(4);
  EXPECT_EQ(rig->ActivePresetIndex, 2);
  const Vector3 at = rig->Owner().Position();
  const Vector3 want = eye->Position();
  EXPECT_NEAR(at.x, want.x, 1e-3f);
  EXPECT_NEAR(at.y, want.y, 1e-3f);
  EXPECT_NEAR(at.z, want.z, 1e-3f);
  EXPECT_NEAR(rig->CameraParentTransform->LocalPosition().Magnitude(), 0, 1e-3f);
}

}  // namespace
