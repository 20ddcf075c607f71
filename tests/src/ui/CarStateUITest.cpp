// The dashboard: speed refresh and rounding, gear letters, tachometer bands and colour fades, the
// turbo and boost groups, warning lamps, and the damage diagram with its health colours.
#include <gtest/gtest.h>

#include <string>

#include "HudFixture.h"
#include "damage/DamageableObject.h"
#include "engine/core/SceneObject.h"
#include "ui/CarStateUI.h"

namespace {

using test::DashCar;
using Zavrin::RpmState;

// Each test gets a fresh scene from the fixture, with `hud` and `body` still null. A test
// therefore calls BuildHud before touching a gauge, and AddCar or its own vehicle setup before
// DriveFrame can move anything.
class Dashboard : public test::HudFixture {};

// Compares channel by channel with a small tolerance, because most expected colours come out of
// float interpolation. EXPECT rather than ASSERT lets one run report all the channels that differ,
// each labelled with `what`.
void ExpectColor(const engine::Color& actual, const engine::Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Later tests lean on several of these values because BuildHud leaves them alone: the turbo
// needle's -90, the colour speed of 10 and the wheel radius of 20. Changing a default here also
// shifts the numbers expected there.
TEST_F(Dashboard, NewComponentHasTheDesignerDefaults) {
  const Zavrin::CarStateUI fresh;
  EXPECT_FLOAT_EQ(fresh.UpdateSpeedTime, 0);
  EXPECT_FLOAT_EQ(fresh.ChangeColorSpeed, 10);
  EXPECT_FLOAT_EQ(fresh.MaxTurboAngle, -90);
  EXPECT_FLOAT_EQ(fresh.MaxBoostFillAmount, 1);
  EXPECT_FLOAT_EQ(fresh.MaxLocalDistanceBetweenWheels, 20);
  EXPECT_FLOAT_EQ(fresh.AnchorPosP1.x, -20);
  EXPECT_FLOAT_EQ(fresh.AnchorMinP2.y, 0);
  EXPECT_FLOAT_EQ(fresh.SplitScreenLocalScaleMultiplier, 0.7f);
  EXPECT_FLOAT_EQ(fresh.LowRpmColor.a, 0);
  EXPECT_EQ(fresh.CurrentRpmState, RpmState::Low);
}

TEST_F(Dashboard, UnitLabelFollowsTheMeasurementSystem) {
  BuildHud();
  EXPECT_EQ(hud->MeasurementUnits->text, "kmh");
  auto* settings =
      static_cast<engine::AssetStore&>(ctx.assets).LoadByName<Zavrin::GameSettings>("GameSettings");
  // The setting is changed on the shared asset that the fixture added, and a second dashboard is
  // then built. BuildHud repoints `hud`, so the last check looks at the new panel and not at the
  // one already labelled in kmh.
  settings->EnumMeasurementSystem = Zavrin::MeasurementSystem::Mile;
  BuildHud();
  EXPECT_EQ(hud->MeasurementUnits->text, "mph");
}

TEST_F(Dashboard, SpeedTextRefreshesOncePerUpdateTime) {
  struct Case {
    float updateTime;
    int minRefreshes, maxRefreshes;  // over one second of 50 frames, the speed changing every frame
  };
  const Case cases[] = {
      {0.0f, 50, 50},  // every frame
      {0.2f, 4, 5},    // about five times a second
      {1.0f, 1, 1},    // once
  };
  for (const Case& c : cases) {
    // Each row adds its own car and dashboard, and the fixture's pointers move to the newest pair.
    // DriveFrame therefore drives only the car that the current dashboard shows.
    DashCar* car = AddCar();
    BuildHud();
    hud->UpdateSpeedTime = c.updateTime;
    hud->Initialize(car);
    int refreshes = 0;
    std::string last = hud->CurrentSpeedText->text;
    for (int i = 0; i < 50; ++i) {
      // Speeds run 10, 11, ... 59, so neighbouring frames never round to the same number. A
      // refresh is counted only through a changed text, and a constant speed would hide it.
      DriveFrame(10.0f + i);
      if (hud->CurrentSpeedText->text != last) ++refreshes;
      last = hud->CurrentSpeedText->text;
    }
    // A range is accepted because an interval may end just past the last frame. With 0.2 s, ten
    // frames of 0.02 s make one interval, so 50 frames hold five refreshes, or four if rounding
    // pushes one out of the loop.
    EXPECT_GE(refreshes, c.minRefreshes) << "update time " << c.updateTime;
    EXPECT_LE(refreshes, c.maxRefreshes) << "update time " << c.updateTime;
  }
}

// The half cases work only because DriveFrame picks a body speed that converts back to exactly the
// requested km/h; a value off by one float step would round as an ordinary number. 199.5 goes up
// to 200 because 199 is odd, while 42.5 goes down to 42.
TEST_F(Dashboard, SpeedRoundsHalvesToTheEvenNeighbour) {
  struct Case {
    float kmh;
    const char* shown;
  };
  const Case cases[] = {
      {42.5f, "42"},   // half down to even
      {43.5f, "44"},   // half up to even
      {42.49f, "42"},  // below half
      {42.51f, "43"},  // above half
      {0.4f, "0"},     // standing
      {199.5f, "200"},
  };
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  for (const Case& c : cases) {
    DriveFrame(c.kmh);  // the vehicle reads the body in the step
    DriveFrame(c.kmh);  // the HUD shows it in the frame after
    EXPECT_EQ(hud->CurrentSpeedText->text, c.shown) << c.kmh << " km/h";
  }
}

TEST_F(Dashboard, GearShowsReverseNeutralAndNumbersAndNeutralWhileChanging) {
  struct Case {
    int gear;
    bool changing;
    const char* shown;
  };
  const Case cases[] = {
      {1, false, "1"}, {-1, false, "R"}, {0, false, "N"},
      {3, false, "3"}, {3, true, "N"},  // a change in progress shows neutral
      {2, true, "N"},                   // still changing
      {2, false, "2"},                  // after the change the new gear
  };
  // One car and one dashboard serve the whole table, so the rows form a sequence. Gear 3 is shown,
  // turns to N while changing, stays N when the target becomes 2, and only then reads 2.
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  for (const Case& c : cases) {
    car->SetGear(c.gear);
    // A timer above zero is what the display takes as a change in progress. It is written before
    // each frame, so no row inherits the state of the row before it.
    car->ChangeGearTimer = c.changing ? 0.5f : 0.0f;
    DriveFrame(0);
    EXPECT_EQ(hud->CurrentGearText->text, c.shown) << "gear " << c.gear << (c.changing ? " changing" : "");
  }
}

TEST_F(Dashboard, GearTextIsWrittenOnlyOnChange) {
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  car->SetGear(2);
  DriveFrame(0);
  // Without this guard the sentinel below would prove nothing: if the gear had not been written
  // yet, the next frame could write it for the first time.
  ASSERT_EQ(hud->CurrentGearText->text, "2");
  hud->CurrentGearText->text = "x";  // anything rewriting it each frame would undo this
  DriveFrame(0);
  EXPECT_EQ(hud->CurrentGearText->text, "x");
}

TEST_F(Dashboard, RevBandsFollowTheCutOff) {
  struct Case {
    float rpm;
    RpmState state;
  };
  const Case cases[] = {
      {5500, RpmState::Low},     // 1500 below the cut-off of 7000 is still low
      {5501, RpmState::Medium},  // just above
      {6700, RpmState::Medium},  // 300 below is still medium
      {6701, RpmState::High},   {7600, RpmState::High}, {0, RpmState::Low},
  };
  // The limits are relative to the cut-off of 7000 that AddCar sets, so another CutOffRPM would
  // move all of them. The last two rows also drop from High straight to Low in a single frame,
  // without passing through Medium.
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  for (const Case& c : cases) {
    car->SetRpm(c.rpm);
    DriveFrame(0);
    EXPECT_EQ(hud->CurrentRpmState, c.state) << c.rpm << " rpm";
  }
}

TEST_F(Dashboard, TachometerNeedleAndFillFollowTheSmoothedRpm) {
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  // The target is 4000 / 8000 = 0.5. At that value the needle stands at 120 - 240 * 0.5 = 0
  // degrees and the fill at 0.1 + 0.8 * 0.5 = 0.5, using the ranges set in BuildHud.
  car->SetRpm(4000);  // half of the maximum 8000
  DriveFrame(0);
  // One frame of 0.02 s moves the smoothed value by 0.3 of the way.
  EXPECT_NEAR(hud->RPMPercent, 0.5f * 0.3f, 1e-6f);
  // With 0.7 of the gap left after each frame, a hundred frames shrink it far below the tolerance,
  // so the settled value can be compared directly.
  for (int i = 0; i < 100; ++i) DriveFrame(0);
  EXPECT_NEAR(hud->RPMPercent, 0.5f, 1e-5f);
  EXPECT_NEAR(hud->ArrowRotateNode->rotation, 0.0f, 1e-3f);  // halfway from 120 to -120
  EXPECT_NEAR(hud->FillTachometrImage->fillAmount, 0.5f, 1e-5f);
  // 12000 / 8000 is 1.5. Without a limit the needle would swing to -240 degrees and the fill would
  // reach 1.3, so the expected -120 and 0.9 show that the ratio stops at 1.
  car->SetRpm(12000);  // past the maximum: the needle stops at its end
  for (int i = 0; i < 100; ++i) DriveFrame(0);
  EXPECT_NEAR(hud->ArrowRotateNode->rotation, -120.0f, 1e-3f);
  EXPECT_NEAR(hud->FillTachometrImage->fillAmount, 0.9f, 1e-5f);
}

TEST_F(Dashboard, ColourFadeRestartsFromTheCurrentColourOnEveryCrossing) {
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  const engine::Color white = engine::Color::White();
  // White is written after Initialize to give the fade a known start that differs from all three
  // band colours. The first frame should then give (1, 0.8, 0.8) for the text, the needle and the
  // ring alike.
  hud->CurrentGearText->color = white;
  car->SetRpm(6900);  // high: fade towards red, 0.2 of the way each 0.02 s frame at speed 10
  DriveFrame(0);
  const engine::Color first = engine::Color::LerpUnclamped(white, hud->HighRpmColor, 0.2f);
  ExpectColor(hud->CurrentGearText->color, first, "first frame of the fade to red");
  ExpectColor(hud->ArrowImage->color, first, "needle follows");
  ExpectColor(hud->GearCircleImage->color, first, "ring follows");
  DriveFrame(0);
  // The fade is linear from its starting colour, not a repeated step from the latest one. Two
  // frames give 0.4 of the way, (1, 0.6, 0.6); compounding 0.2 twice would give only 0.36, or (1,
  // 0.64, 0.64).
  const engine::Color second = engine::Color::LerpUnclamped(white, hud->HighRpmColor, 0.4f);
  ExpectColor(hud->CurrentGearText->color, second, "second frame");

  car->SetRpm(1000);  // back to low mid-fade: a new fade from where the colour is now
  DriveFrame(0);
  // The new fade starts from `second`, not from white or from full red. One frame from (1, 0.6,
  // 0.6) towards blue gives (0.8, 0.48, 0.68).
  const engine::Color back = engine::Color::LerpUnclamped(second, hud->LowRpmColor, 0.2f);
  ExpectColor(hud->CurrentGearText->color, back, "fade restarted towards blue");
  // A full fade takes five frames at 0.2 each, and one has already run, so ten more leave a
  // margin. The coroutine handle must be empty afterwards, which shows that the fade ended instead
  // of running on at its target.
  for (int i = 0; i < 10; ++i) DriveFrame(0);
  ExpectColor(hud->CurrentGearText->color, hud->LowRpmColor, "fade done");
  ExpectColor(hud->ArrowImage->color, hud->LowRpmColor, "needle done");
  EXPECT_FALSE(hud->SetColorCoroutine);
}

TEST_F(Dashboard, TurboAndBoostGroupsOnlyForCarsThatHaveThem) {
  struct Case {
    bool turbo, boost;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    DashCar* car = AddCar([&](DashCar& d) {
      d.Engine.EnableTurbo = c.turbo;
      d.Engine.EnableBoost = c.boost;
      d.Engine.BoostAmount = 4;
    });
    BuildHud();
    hud->Initialize(car);
    // Both values are set even on cars without the feature, so the rows with a flag off show that
    // they are ignored. With the flags on, half turbo gives 0.5 * -90 = -45 degrees, and 1 s left
    // of 4 gives a fill of 0.25.
    car->SetTurbo(0.5f);
    car->SetBoostLeft(1);
    DriveFrame(0);
    const std::string what =
        std::string("turbo ") + (c.turbo ? "on" : "off") + ", boost " + (c.boost ? "on" : "off");
    EXPECT_EQ(hud->TurboStateGO->ActiveSelf(), c.turbo) << what;
    EXPECT_EQ(hud->BoostStateGO->ActiveSelf(), c.boost) << what;
    // Turbo needle from 0 to -90; boost bar from 0 to 1 over the reserve of 4 s.
    EXPECT_FLOAT_EQ(hud->TurboArrowNode->rotation, c.turbo ? -45.0f : 0.0f) << what;
    EXPECT_FLOAT_EQ(hud->BoostFillImage->fillAmount, c.boost ? 0.25f : 1.0f) << what;
  }
}

TEST_F(Dashboard, WarningLampsLightAtOnceAndFadeInATenthOfASecond) {
  // TCS must be above zero here or the traction lamp would stay dark. The multiplier set below
  // then decides: 0.6 means traction control is cutting in and lights the lamp, 1 means it is idle
  // and lets the lamp fade.
  DashCar* car = AddCar([](DashCar& d) { d.Steer.TCS = 0.5f; });
  BuildHud();
  hud->Initialize(car);
  EXPECT_FLOAT_EQ(hud->ABSIcon->color.a, 0);
  EXPECT_FLOAT_EQ(hud->TCSIcon->color.a, 0);
  EXPECT_FLOAT_EQ(hud->HandbrakeIcon->color.a, 0);
  car->SetAbs(true);
  car->SetTcs(0.6f);
  DriveFrame(0);
  EXPECT_FLOAT_EQ(hud->ABSIcon->color.a, 1);
  EXPECT_FLOAT_EQ(hud->TCSIcon->color.a, 1);
  EXPECT_FLOAT_EQ(hud->HandbrakeIcon->color.a, 0);  // no hand brake held
  car->SetAbs(false);
  car->SetTcs(1);
  DriveFrame(0);
  EXPECT_NEAR(hud->ABSIcon->color.a, 0.8f, 1e-6f);  // 0.02 s of a 0.1 s fade
  EXPECT_NEAR(hud->TCSIcon->color.a, 0.8f, 1e-6f);
  // One fading frame has already run, and these four complete the 0.1 s. Each takes 0.2 off the
  // alpha, from 0.8 down to 0.
  for (int i = 0; i < 4; ++i) DriveFrame(0);
  EXPECT_NEAR(hud->ABSIcon->color.a, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(hud->ABSIcon->color.r, 1);  // only alpha moves
}

TEST_F(Dashboard, TractionLampNeedsTractionControlConfigured) {
  DashCar* car = AddCar();  // TCS 0: no traction control, whatever the multiplier says
  BuildHud();
  hud->Initialize(car);
  // With traction control configured, a multiplier below 1 lights the lamp, as the 0.6 in the test
  // above does. Here it must not, so the lamp depends on both values.
  car->SetTcs(0.5f);
  DriveFrame(0);
  EXPECT_FLOAT_EQ(hud->TCSIcon->color.a, 0);
}

TEST_F(Dashboard, PartColoursFollowHealth) {
  struct Case {
    float damage;  // of 100 health
    engine::Color expected;
    const char* what;
  };
  // These repeat the low and high part colours from BuildHud and must change with them. Health
  // blends between the two: 50 damage gives (0.9, 0.6, 0, 1) and 90 gives (0.98, 0.28, 0, 1). Full
  // and zero health use colours of their own outside that blend.
  const engine::Color low{1, 0.2f, 0, 1}, high{0.8f, 1, 0, 1};
  const Case cases[] = {
      {0, {0, 1, 0, 1}, "full health: the full colour"},
      {50, engine::Color::LerpUnclamped(low, high, 0.5f), "half: the mean of low and high"},
      {90, engine::Color::LerpUnclamped(low, high, 0.1f), "a tenth: near the low colour"},
      {100, {0.3f, 0.3f, 0.3f, 1}, "dead: the dead colour"},
  };
  for (const Case& c : cases) {
    Zavrin::DamageableObject* engineDamage = nullptr;
    DashCar* car = AddCar([&](DashCar& d) {
      // The part is created under the car's own object while the car is being configured, and its
      // pointer is kept so that the test can damage it after the dashboard has been bound.
      engineDamage = ctx.Create("engine part", &d.Owner())->AddComponent<Zavrin::DamageableObject>();
      d.EngineDamageableObject = engineDamage;
    });
    BuildHud();
    hud->Initialize(car);
    ExpectColor(hud->EngineImage->color, hud->FullHPPartColor, "engine before damage");
    // No frame runs between the damage and the check. The icon must be repainted by the health
    // callback itself, not by the dashboard's next update.
    engineDamage->SetDamage(c.damage);
    ExpectColor(hud->EngineImage->color, c.expected, c.what);
    Zavrin::Wheel* wheel = car->Wheels[1].Get();
    // The table's damage is a percentage, while a wheel has its own starting health. Scaling by
    // InitHealth brings the wheel to the same health fraction as the engine part, so both share
    // one expected colour.
    wheel->SetDamage(c.damage * wheel->InitHealth() / 100);
    ExpectColor(hud->WheelImages[1]->color, c.expected, c.what);
    ExpectColor(hud->WheelImages[0]->color, hud->FullHPPartColor, "the other wheels stay");
  }
}

TEST_F(Dashboard, WheelIconsAreLaidOutAsTheCarSeenFromAbove) {
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  ASSERT_EQ(hud->WheelImages.size(), 4u);
  float farthest = 0;
  // The scale comes from the full 3D distance of the farthest wheel, height included. If that
  // wheel stood at x 0.8, height 0 and z 1.5, the distance would be 1.7 and its icon would land at
  // about (9.4, 17.6).
  for (const auto& w : car->Wheels) farthest = std::max(farthest, w->LocalPositionOnAwake.Magnitude());
  for (size_t j = 0; j < 4; ++j) {
    // The car's sideways x becomes the icon's x and its forward z becomes the icon's y, so the
    // front of the car points up in the diagram.
    const engine::Vector3 p = car->Wheels[j]->LocalPositionOnAwake;
    const engine::Vector2 at = hud->WheelImages[j]->GetRectTransform()->anchoredPosition;
    EXPECT_NEAR(at.x, p.x * 20 / farthest, 1e-4f) << "wheel " << j;
    EXPECT_NEAR(at.y, p.z * 20 / farthest, 1e-4f) << "wheel " << j;
    EXPECT_EQ(hud->WheelImages[j]->Owner().Name(), "Wheel_" + std::to_string(j));
    EXPECT_TRUE(hud->WheelImages[j]->Owner().ActiveSelf());
  }
  EXPECT_FALSE(hud->WheelImageRef->Owner().ActiveSelf());  // the template hides again
}

TEST_F(Dashboard, SixWheelsGetSixIconsNamedAfterTheTemplate) {
  DashCar* car = AddCar();
  // Two more axles' worth of wheels: clones of the rear pair, further back.
  for (int k = 2; k < 4; ++k) {
    engine::SceneObject& original = car->Wheels[k]->Owner();
    engine::SceneObject* extra = ctx.runtime.Instantiate(original, original.Parent());
    extra->SetLocalPosition(original.LocalPosition() + engine::Vector3{0, 0, -1.5f});
    // The clones are added to the list by hand, and this must happen before Initialize, which
    // makes one icon for each entry it finds there.
    car->Wheels.emplace_back(extra->GetComponent<Zavrin::Wheel>());
  }
  ctx.Step();
  ASSERT_EQ(car->Wheels.size(), 6u);
  BuildHud();
  hud->Initialize(car);
  ASSERT_EQ(hud->WheelImages.size(), 6u);
  engine::SceneObject* diagram = hud->WheelImageRef->Owner().Parent();
  for (int j = 0; j < 6; ++j) {
    const std::string name = "Wheel_" + std::to_string(j);
    EXPECT_NE(diagram->FindChild(name), nullptr) << name;
  }
  // The scale puts the farthest wheel (a new rear one, counting its height) 20 units out; the icons
  // show it from above, without the height.
  float farthest = 0, farthestFlat = 0;
  for (const auto& w : car->Wheels) {
    const engine::Vector3 p = w->LocalPositionOnAwake;
    farthest = std::max(farthest, p.Magnitude());
    farthestFlat = std::max(farthestFlat, std::sqrt(p.x * p.x + p.z * p.z));
  }
  float farthestIcon = 0;
  for (const auto& image : hud->WheelImages) {
    const engine::Vector2 at = image->GetRectTransform()->anchoredPosition;
    farthestIcon = std::max(farthestIcon, std::sqrt(at.x * at.x + at.y * at.y));
  }
  // Dropping the height leaves the outermost icon slightly inside the radius of 20. A farthest
  // wheel at (3, 1, 4), for instance, is 5.1 away in space but 5 seen from above, so its icon
  // would sit about 19.6 out.
  EXPECT_NEAR(farthestIcon, farthestFlat * 20 / farthest, 1e-3f);
  EXPECT_NEAR(hud->WheelImages[4]->GetRectTransform()->anchoredPosition.y,
              car->Wheels[4]->LocalPositionOnAwake.z * 20 / farthest, 1e-4f);
}

TEST_F(Dashboard, ReinitialisingWithAnotherCarRebuildsIconsAndCallbacks) {
  DashCar* first = AddCar();
  DashCar* second = AddCar();
  BuildHud();
  hud->Initialize(first);
  engine::SceneObject* diagram = hud->WheelImageRef->Owner().Parent();
  // The references are copied before the second Initialize replaces the list. They are expected to
  // test false once their images are destroyed, which is how the loop below detects the removal.
  std::vector<engine::Ref<engine::Image>> old = hud->WheelImages;
  // The starting count of one gives meaning to the zero expected later: a callback was there and
  // has been taken away.
  EXPECT_EQ(first->Wheels[0]->OnChangeHealthAction.Count(), 1u);

  hud->Initialize(second);
  ctx.Step();  // destruction is deferred to the end of the frame
  for (const auto& image : old) EXPECT_FALSE(image) << "old icon destroyed";
  EXPECT_EQ(first->Wheels[0]->OnChangeHealthAction.Count(), 0u) << "old callbacks removed";
  EXPECT_EQ(second->Wheels[0]->OnChangeHealthAction.Count(), 1u);
  EXPECT_EQ(hud->ActionsDict.size(), 4u);  // four wheels, no engine part
  size_t icons = 0;
  // Counts by name prefix among the diagram's children. The template is called \"Wheel\" without
  // the underscore, so it is left out and only the generated icons are counted.
  for (size_t i = 0; i < diagram->ChildCount(); ++i)
    if (diagram->Child(i)->Name().rfind("Wheel_", 0) == 0) ++icons;
  EXPECT_EQ(icons, 4u);

  // Damage to the old car no longer paints the icons.
  const engine::Color before = hud->WheelImages[0]->color;
  // Damage equal to the initial health would turn the icon to the dead colour if the first car's
  // callback were still connected.
  first->Wheels[0]->SetDamage(first->Wheels[0]->InitHealth());
  ExpectColor(hud->WheelImages[0]->color, before, "old car's damage ignored");
}

TEST_F(Dashboard, NoEnginePartHidesTheEngineIcon) {
  DashCar* car = AddCar();
  BuildHud();
  hud->Initialize(car);
  EXPECT_FALSE(hud->EngineImage->Owner().ActiveSelf());
}

TEST_F(Dashboard, VehicleThatIsNotACarShowsOnlyTheSpeed) {
  // A plain VehicleController is built here because AddCar always returns a DashCar. The test must
  // therefore switch gravity off and set `body` itself, or DriveFrame would have nothing to move.
  auto v = test::CreateWheeledVehicle<Zavrin::VehicleController>(ctx, {0, 5, 0});
  v.body->useGravity = false;
  body = v.body;
  BuildHud();
  // The dash is a marker: a vehicle without a gearbox display must leave the text alone, not write
  // N or a number over it.
  hud->CurrentGearText->text = "-";
  ASSERT_TRUE(hud->Initialize(v.vehicle));
  DriveFrame(36);
  DriveFrame(36);
  EXPECT_EQ(hud->CurrentSpeedText->text, "36");
  EXPECT_EQ(hud->CurrentGearText->text, "-");
  EXPECT_FALSE(hud->TurboStateGO->ActiveSelf());
  EXPECT_FALSE(hud->BoostStateGO->ActiveSelf());
  EXPECT_FALSE(hud->EngineImage->Owner().ActiveSelf());
  EXPECT_EQ(hud->WheelImages.size(), 4u);
}

TEST_F(Dashboard, NoVehicleLogsAndStaysIdle) {
  BuildHud();
  // Initialize reports failure through both its result and the log. The step that follows checks
  // that an unbound dashboard can still be updated without writing a speed.
  EXPECT_FALSE(hud->Initialize(nullptr));
  EXPECT_TRUE(ctx.log.Contains("Error initialize player: Car is null"));
  ctx.Step();
  EXPECT_TRUE(hud->CurrentSpeedText->text.empty());
}

TEST_F(Dashboard, TemplateMissingEveryGaugeStillRuns) {
  DashCar* car = AddCar([](DashCar& d) {
    d.Engine.EnableTurbo = true;
    d.Engine.EnableBoost = true;
  });
  // Nothing is wired between the two construction calls, so the component comes up with its
  // references empty and logs one line naming the main gauges it lacks. BuildHud uses the same
  // bracket to set them in time.
  ctx.runtime.BeginConstruction();
  auto* bare = ctx.Add<Zavrin::CarStateUI>("bare HUD");
  ctx.runtime.EndConstruction();
  EXPECT_TRUE(ctx.log.Contains(
      "[bare HUD] CarStateUI without CurrentSpeedText, CurrentGearText, ArrowRotateNode, FillTachometrImage, "
      "WheelImageRef: those gauges stay blank"));
  ASSERT_TRUE(bare->Initialize(car));
  car->SetRpm(7500);
  car->SetAbs(true);
  // Twenty frames outlast a whole colour fade and keep the turbo, boost and lamp updates running
  // with no images to write to. The rev band must still reach High, since 7500 is above 6700.
  for (int i = 0; i < 20; ++i) DriveFrame(50);
  EXPECT_EQ(bare->CurrentRpmState, RpmState::High);
  bare->Uninitialize();
}

}  // namespace
