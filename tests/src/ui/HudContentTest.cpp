// The shipped dashboard and phone player templates, read from assets/ the way the game reads them:
// every gauge wired, every picture loaded, the phone's three schemes and their pedals in place.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/platform/Application.h"
#include "engine/ui/Image.h"
#include "foundation/ResourcesSettings.h"
#include "game/PlayerController.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "ui/AccelerometerControls.h"
#include "ui/ButtonControls.h"
#include "ui/CarStateUI.h"
#include "ui/MobileUI.h"
#include "ui/SteerWheelControls.h"

namespace {

class ShippedHud : public ::testing::Test {
 protected:
  ~ShippedHud() override { engine::Application::SetMobilePlatform(false); }
  Zavrin::PlayerController* MakePlayer(bool mobile) {
    engine::Application::SetMobilePlatform(mobile);
    auto* resources = content.store.Load<Zavrin::ResourcesSettings>("resources/ResourcesSettings.json");
    EXPECT_NE(resources, nullptr);
    if (!resources) return nullptr;
    const engine::Ref<engine::Template>& prefab =
        mobile ? resources->PlayerControllerPrefab_ForMobile : resources->PlayerControllerPrefab;
    EXPECT_TRUE(prefab);
    if (!prefab) return nullptr;
    engine::SceneObject* made = engine::Instantiate(*prefab);
    return made ? made->GetComponent<Zavrin::PlayerController>() : nullptr;
  }

  test::ShippedContent content;
};

TEST_F(ShippedHud, DashboardHasEveryGaugeAndItsPictures) {
  auto v = test::CreateWheeledVehicle<Zavrin::CarController>(content.ctx, {});
  Zavrin::PlayerController* player = MakePlayer(false);
  ASSERT_NE(player, nullptr);
  Zavrin::CarStateUI* hud = player->Owner().GetComponentInChildren<Zavrin::CarStateUI>(true);
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(player->Initialize(v.vehicle));
  EXPECT_TRUE(hud->IsInitialized());
  EXPECT_TRUE(hud->Owner().ActiveInHierarchy());
  EXPECT_FALSE(content.ctx.log.Contains("CarStateUI without")) << "a gauge is not wired";
  EXPECT_EQ(content.ctx.log.ErrorCount(), 0)
      << (content.ctx.log.Records().empty() ? std::string() : content.ctx.log.Records().front().message);
  for (auto ref : {hud->ArrowImage, hud->FillTachometrImage, hud->GearCircleImage, hud->BoostFillImage,
                   hud->ABSIcon, hud->TCSIcon, hud->HandbrakeIcon, hud->EngineImage}) {
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->texture) << ref->Owner().Name() << " has no picture";
  }
  EXPECT_TRUE(hud->ArrowRotateNode && hud->TurboArrowNode && hud->TurboStateGO && hud->BoostStateGO);
  EXPECT_EQ(hud->WheelImages.size(), 4u);
  EXPECT_EQ(hud->MeasurementUnits->text, "kmh");
  // The needle's range matches the fill band's: both sweep the same dial.
  EXPECT_FLOAT_EQ(hud->ZeroRpmArrowAngle, -hud->MaxRpmArrowAnle);
  EXPECT_NEAR(hud->ZeroRpmFill + hud->MaxRpmFill, 1.0f, 1e-6f);
  player->Uninitialize();
  EXPECT_FALSE(hud->Owner().ActiveSelf()) << "unbound, the dashboard hides";
}

TEST_F(ShippedHud, PhonePlayerHasThreeSchemesWithPedalsAndTheDashboard) {
  auto v = test::CreateWheeledVehicle<Zavrin::CarController>(content.ctx, {});
  Zavrin::PlayerController* player = MakePlayer(true);
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Initialize(v.vehicle));
  content.ctx.Step();
  auto* panel = player->Owner().GetComponentInChildren<Zavrin::UI::MobileUI>(true);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Owner().ActiveSelf());
  ASSERT_EQ(panel->AllControls.size(), 3u);
  auto* buttons = dynamic_cast<Zavrin::UI::ButtonControls*>(panel->AllControls[0].Get());
  auto* wheel = dynamic_cast<Zavrin::UI::SteerWheelControls*>(panel->AllControls[1].Get());
  auto* tilt = dynamic_cast<Zavrin::UI::AccelerometerControls*>(panel->AllControls[2].Get());
  ASSERT_TRUE(buttons && wheel && tilt);
  EXPECT_TRUE(buttons->AccelerationBtn && buttons->BrakeReverseBtn && buttons->LeftSteerBtn &&
              buttons->RightSteerBtn && buttons->HandBrakeBtn && buttons->BoostBtn);
  EXPECT_TRUE(wheel->SteerWheelUI && wheel->AccelerationBtn && wheel->BrakeReverseBtn);
  EXPECT_TRUE(tilt->AccelerationBtn && tilt->BrakeReverseBtn && tilt->CalibrateBtn);
  EXPECT_EQ(panel->UserInput.Get(), player->InitializeObjects[0].Get())
      << "the panel drives the player's input";
  EXPECT_TRUE(panel->NextGearBtn && panel->PrevGearBtn && panel->SwitchLightsBtn && panel->ChangeViewBtn &&
              panel->ResetCarBtn && panel->RestoreCarBtn && panel->RestartSceneBtn && panel->SetNextCarBtn &&
              panel->SwitchLeftTurnSignalBtn && panel->SwitchRightTurnSignalBtn && panel->SwitchAlarmBtn &&
              panel->ConnectTrailerBtn && panel->LeftHandedBtn);
  EXPECT_EQ(panel->CurrentControlText->text, "Buttons");
  EXPECT_TRUE(player->Owner().GetComponentInChildren<Zavrin::CarStateUI>(true)->IsInitialized());
  EXPECT_EQ(content.ctx.log.ErrorCount(), 0)
      << (content.ctx.log.Records().empty() ? std::string() : content.ctx.log.Records().front().message);
}

}  // namespace
