// The shipped dashboard and phone player templates, read from assets/ the way the game reads them:
// every gauge wired, every picture loaded, the phone's three schemes and their pedals in place, and
// the dashboard's place and size on screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWorld.h"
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

// Builds players from the shipped files instead of from nodes made in code, so a broken reference
// or a missing picture in a template fails here. The destructor resets the platform flag because
// it is static and would otherwise carry over into the next test in the same process.
class ShippedHud : public ::testing::Test {
 protected:
  ~ShippedHud() override { engine::Application::SetMobilePlatform(false); }
  // The platform is set before the prefab is picked and instantiated, so the new components
  // already see the right one. GoogleTest's ASSERT macros need a void function, so failures here
  // are recorded with EXPECT and returned as null, and each caller asserts on the result.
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
  // Binding goes through the player, not the dashboard: one call hands over the vehicle, and the
  // dashboard must then report itself initialised and visible.
  ASSERT_TRUE(player->Initialize(v.vehicle));
  EXPECT_TRUE(hud->IsInitialized());
  EXPECT_TRUE(hud->Owner().ActiveInHierarchy());
  EXPECT_FALSE(content.ctx.log.Contains("CarStateUI without")) << "a gauge is not wired";
  // On failure the first log record is printed as a hint. The check for an empty log comes first
  // because front() on an empty container is undefined.
  EXPECT_EQ(content.ctx.log.ErrorCount(), 0)
      << (content.ctx.log.Records().empty() ? std::string() : content.ctx.log.Records().front().message);
  for (auto ref : {hud->ArrowImage, hud->FillTachometrImage, hud->GearCircleImage, hud->BoostFillImage,
                   hud->ABSIcon, hud->TCSIcon, hud->HandbrakeIcon, hud->EngineImage}) {
    // ASSERT stops the test before an unset reference would be dereferenced for its texture, while
    // a missing picture is only recorded so that the loop can name the others too.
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
  // The order of AllControls is part of the contract: the player's choice is stored as an index,
  // so 0 must stay the buttons, 1 the wheel and 2 the tilt. Reordering the template would change
  // what a saved choice selects. A wrong type turns into null here and is caught by the assertion
  // below.
  auto* buttons = dynamic_cast<Zavrin::UI::ButtonControls*>(panel->AllControls[0].Get());
  auto* wheel = dynamic_cast<Zavrin::UI::SteerWheelControls*>(panel->AllControls[1].Get());
  auto* tilt = dynamic_cast<Zavrin::UI::AccelerometerControls*>(panel->AllControls[2].Get());
  ASSERT_TRUE(buttons && wheel && tilt);
  EXPECT_TRUE(buttons->AccelerationBtn && buttons->BrakeReverseBtn && buttons->LeftSteerBtn &&
              buttons->RightSteerBtn && buttons->HandBrakeBtn && buttons->BoostBtn);
  EXPECT_TRUE(wheel->SteerWheelUI && wheel->AccelerationBtn && wheel->BrakeReverseBtn);
  EXPECT_TRUE(tilt->AccelerationBtn && tilt->BrakeReverseBtn && tilt->CalibrateBtn);
  // The panel must refer to the very input object that the player initialises first. A second
  // input component would accept touches without moving the car.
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

// Where the bound dashboard lands, from a small desktop window to a phone's screen. On a desktop it
// keeps to the bottom right corner, clear of the middle where the chase view shows the car and the
// road under it; on a phone it hangs at the top middle, above the car. Either way the speed stays big
// enough to read at a glance (its letters at least 12 pixels).
TEST_F(ShippedHud, DashboardLeavesTheCarInViewAndStaysReadable) {
  // One car serves all six window sizes. Each pass makes its own player, binds it to the car,
  // measures, and then unbinds and destroys it.
  auto v = test::CreateWheeledVehicle<Zavrin::CarController>(content.ctx, {});
  struct Window {
    bool phone;
    int width, height;
  };
  for (const Window w : {Window{false, 640, 360}, Window{false, 1280, 720}, Window{false, 1920, 1080},
                         Window{true, 640, 360}, Window{true, 1600, 720}, Window{true, 2400, 1080}}) {
    SCOPED_TRACE(testing::Message() << (w.phone ? "phone " : "desktop ") << w.width << " x " << w.height);
    Zavrin::PlayerController* player = MakePlayer(w.phone);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Initialize(v.vehicle));
    content.ctx.Step();
    Zavrin::CarStateUI* hud = player->Owner().GetComponentInChildren<Zavrin::CarStateUI>(true);
    ASSERT_NE(hud, nullptr);
    engine::Application::SetScreenSize(w.width, w.height);
    // Positions on screen depend on the size just set, so the layout is refreshed before the
    // corners are read; otherwise they could still reflect the previous window.
    engine::UiWorld::Get().Refresh();
    engine::Vector2 c[4];
    hud->Owner().GetComponent<engine::RectTransform>()->ScreenCorners(c);
    // Corners 0 and 2 are taken as opposite ones, and min and max make their order irrelevant.
    // Dividing by the window size gives fractions, so one set of limits fits all the windows.
    const float x0 = std::min(c[0].x, c[2].x) / static_cast<float>(w.width),
                x1 = std::max(c[0].x, c[2].x) / static_cast<float>(w.width);
    const float y0 = std::min(c[0].y, c[2].y) / static_cast<float>(w.height),
                y1 = std::max(c[0].y, c[2].y) / static_cast<float>(w.height);  // from the bottom
    EXPECT_GE(x0, 0.0f);
    EXPECT_LE(x1, 1.0f);
    if (w.phone) {
      // On a 1600 x 720 phone the lower edge must stay above 432 pixels from the bottom. On a 1280
      // x 720 desktop the left edge must lie beyond 960 and the top below 216.
      EXPECT_GT(y0, 0.6f) << "the phone's dashboard comes down over the car";
    } else {
      EXPECT_GT(x0, 0.75f) << "the dashboard reaches in towards the car";
      EXPECT_LT(y1, 0.3f) << "the dashboard stands too tall";
    }
    const engine::Text* speed = hud->CurrentSpeedText.Get();
    ASSERT_NE(speed, nullptr);
    auto* canvas = hud->Owner().GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    const float scale = hud->Owner().GetComponent<engine::RectTransform>()->scale.x;
    // Letter height on screen is the font size times the dashboard's own scale times the canvas
    // factor. Size 24 at scale 0.7 and factor 0.75 would give 12.6 pixels and just pass.
    EXPECT_GE(speed->fontSize * scale * canvas->ScaleFactor(), 12.0f) << "pixels per letter height";
    // The player lets go of the car before it is destroyed, and it is destroyed at once, so the
    // next pass binds the same car with no earlier dashboard left in the scene.
    player->Uninitialize();
    content.ctx.runtime.DestroyImmediate(&player->Owner());
  }
  // The screen size is static, so the override is cleared for the tests that follow.
  engine::Application::SetScreenSize(0, 0);
}

}  // namespace
