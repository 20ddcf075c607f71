// The phone's touch panel: scheme cycling and its stored choice, pedals released on a switch, several
// fingers at once, sliding between buttons, fingers lost to focus or the window's edge, tilt steering
// with its dead zone, limits and calibration, the on-screen wheel, and the left-handed layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "MobileFixture.h"
#include "engine/input/Input.h"
#include "support/EventWatcher.h"

namespace {

class MobileControls : public test::MobileFixture {};

// The expected numbers further down are worked out from these values: 5 and 45 in the tilt tests,
// 180 and 360 in the wheel tests.
TEST_F(MobileControls, NewComponentsHaveTheDesignerDefaults) {
  const Zavrin::UI::AccelerometerControls tiltDefaults;
  EXPECT_FLOAT_EQ(tiltDefaults.DeadZone, 5);
  EXPECT_FLOAT_EQ(tiltDefaults.MaxAngle, 45);
  EXPECT_FLOAT_EQ(tiltDefaults.AccelerometerLerpSpeed, 500);
  const Zavrin::UI::SteerWheelUI wheelDefaults;
  EXPECT_FLOAT_EQ(wheelDefaults.MaxSteerWheelAngle, 180);
  EXPECT_FLOAT_EQ(wheelDefaults.SteerWheelToDefaultSpeed, 360);
}

TEST_F(MobileControls, SchemeCyclingWrapsAndStoresTheChoice) {
  struct Case {
    int stored;      // "MobileControlsIndex" at start
    int shownFirst;  // -1: none shown
    int afterClick;
  };
  const Case cases[] = {
      {0, 0, 1},
      {1, 1, 2},
      {2, 2, 0},   // the last wraps to the first
      {7, -1, 2},  // out of range: nothing shown until the switch wraps 8 into range
  };
  const char* names[] = {"Buttons", "Steering wheel", "Tilt"};
  for (const Case& c : cases) {
    car = nullptr;
    // The choice is stored before the panel is built because the panel reads it when it starts.
    prefs->SetInt("MobileControlsIndex", c.stored);
    BuildPanel();
    // A marker text shows whether the label was written at all. For the stored 7 no scheme
    // matches, so it must survive the first frame.
    panel->CurrentControlText->text = "unchanged";
    Frame();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(panel->AllControls[i]->Owner().ActiveSelf(), i == c.shownFirst) << "stored " << c.stored;
    EXPECT_EQ(panel->CurrentControlText->text, c.shownFirst >= 0 ? names[c.shownFirst] : "unchanged");
    // Stepping on wraps by the number of schemes: 2 + 1 gives 0, and the stored 7 becomes 8, which
    // leaves 2 after division by 3. The new index must reach the preferences at once, without a
    // frame in between.
    panel->OnSelectNextControl();
    EXPECT_EQ(panel->SelectedIndex, c.afterClick);
    EXPECT_EQ(prefs->GetInt("MobileControlsIndex", -1), c.afterClick);
    EXPECT_EQ(panel->CurrentControlText->text, names[c.afterClick]);
    EXPECT_TRUE(panel->AllControls[c.afterClick]->Owner().ActiveSelf());
    // The whole panel is removed at once so that the next row starts with only its own.
    ctx.runtime.DestroyImmediate(&panel->Owner().Root());
  }
}

TEST_F(MobileControls, SwitchButtonCyclesWhenTapped) {
  BuildPanel();
  // The finger lands on the switch button in frame 1 and lifts in frame 2. The four frames played
  // cover the whole tap, and the index must move by exactly one.
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [400, 500]}]}
{"frame": 2, "touches": [{"id": 0, "up": true}]}
{"frame": 4, "end": true})"));
  Frames(4);
  EXPECT_EQ(panel->SelectedIndex, 1);
  EXPECT_EQ(panel->CurrentControlText->text, "Steering wheel");
}

TEST_F(MobileControls, SwitchingSchemesReleasesTheHeldThrottle) {
  BuildPanel();
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [700, 100]}]}
{"frame": 30, "end": true})"));
  Frames(3);
  ASSERT_FLOAT_EQ(userInput->Acceleration(), 1);
  // The button disappears under a finger that is still down. The throttle must drop inside this
  // call, without waiting for a frame or a release, or the car would keep accelerating with no
  // pedal showing.
  panel->OnSelectNextControl();  // the finger is still down
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 0);
  EXPECT_FALSE(buttons->AccelerationBtn->Pressed());
}

TEST_F(MobileControls, OneThumbSteersWhileTheOtherHoldsTheThrottle) {
  BuildPanel();
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [700, 100]}]}
{"frame": 3, "touches": [{"id": 1, "pos": [100, 100]}]}
{"frame": 6, "touches": [{"id": 1, "up": true}]}
{"frame": 9, "touches": [{"id": 0, "up": true}]}
{"frame": 12, "end": true})"));
  // Four frames take in the second finger's landing in frame 3. The next three pass its lift in
  // frame 6, and the last three pass the throttle's release in frame 9. Each finger must affect
  // only the button it holds.
  Frames(4);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 1);
  EXPECT_FLOAT_EQ(userInput->TargetHorizontal, -1);
  Frames(3);  // the steering thumb lifts
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 1);
  EXPECT_FLOAT_EQ(userInput->TargetHorizontal, 0);
  Frames(3);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 0);
}

TEST_F(MobileControls, FingerSlidingFromLeftToRightSteersLeftThenStraightThenRight) {
  BuildPanel();
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [100, 100]}]}
{"frame": 2, "touches": [{"id": 0, "pos": [200, 100]}]}
{"frame": 3, "touches": [{"id": 0, "pos": [300, 100]}]}
{"frame": 4, "touches": [{"id": 0, "pos": [580, 220]}]}
{"frame": 5, "touches": [{"id": 0, "pos": [700, 220]}]}
{"frame": 6, "touches": [{"id": 0, "pos": [400, 400]}]}
{"frame": 8, "end": true})"));
  // The finger stays down and moves to a new place in each frame: the left button at x 100, the
  // gap at 200, the right button at 300. A button must let go when the finger leaves it and the
  // next one must take over in the same frame.
  const float steer[] = {-1, 0, 1};
  for (float expected : steer) {
    Frame();
    EXPECT_FLOAT_EQ(userInput->TargetHorizontal, expected);
  }
  Frame();  // onto boost: it follows the finger over it
  EXPECT_TRUE(userInput->Boost());
  EXPECT_FLOAT_EQ(userInput->TargetHorizontal, 0);
  Frame();  // on to the hand brake
  EXPECT_FALSE(userInput->Boost());
  EXPECT_TRUE(userInput->HandBrake());
  Frame();  // off everything
  EXPECT_FALSE(userInput->HandBrake());
}

TEST_F(MobileControls, FingersCancelledOnFocusLossReleaseThePedals) {
  BuildPanel();
  Finger(SDL_FINGERDOWN, 5, 700, 100);
  Finger(SDL_FINGERDOWN, 6, 580, 100);
  Frames(2);
  // Both pedals have to be held first, otherwise the zeros after the focus loss would prove
  // nothing.
  ASSERT_FLOAT_EQ(userInput->Acceleration(), 1);
  ASSERT_FLOAT_EQ(userInput->BrakeReverse(), 1);
  FocusLost();  // their release events never come
  Frames(2);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 0);
  EXPECT_FLOAT_EQ(userInput->BrakeReverse(), 0);
}

TEST_F(MobileControls, FingerLeavingTheWindowAndUnknownFingersLeaveNothingHeld) {
  BuildPanel();
  // A lift and a movement for fingers without a landing must not press the throttle, although both
  // are reported at its position.
  Finger(SDL_FINGERUP, 42, 700, 100);  // a finger the game never saw land
  Finger(SDL_FINGERMOTION, 43, 700, 100);
  Frames(2);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 0);
  Finger(SDL_FINGERDOWN, 7, 700, 100);
  Frames(2);
  ASSERT_FLOAT_EQ(userInput->Acceleration(), 1);
  // The finger goes outside while holding the throttle and is lifted there. After that neither the
  // input nor the button may still count as pressed.
  Finger(SDL_FINGERMOTION, 7, 900, 100);  // off the right edge
  Frames(2);
  Finger(SDL_FINGERUP, 7, 950, 100);  // and lifted out there
  Frames(2);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 0);
  EXPECT_FALSE(buttons->AccelerationBtn->Pressed());
}

TEST_F(MobileControls, TiltSteersPastTheDeadZoneUpToItsLimit) {
  struct Case {
    float x;  // g
    float steer;
  };
  // Tilt in g is turned into degrees at 90 per g, the dead zone is taken off and the rest is
  // divided by 45. 0.3 g is 27 degrees, and (27 - 5) / 45 is about 0.489. Steering thus starts
  // from zero at the edge of the dead zone instead of jumping.
  const Case cases[] = {
      {0.05f, 0.0f},                   // 4.5 degrees: inside the dead zone of 5
      {0.3f, (27.0f - 5.0f) / 45.0f},  // 27 degrees
      {-0.3f, -(27.0f - 5.0f) / 45.0f},
      {0.6f, 1.0f},  // 54 degrees: past the limit, full lock
      {-1.0f, -1.0f},
  };
  prefs->SetInt("MobileControlsIndex", 2);
  BuildPanel();
  for (const Case& c : cases) {
    // The same panel serves every row, and a new script starts again at frame 1 with the next
    // reading.
    const std::string script = "{\"frame\": 1, \"dt\": 0.02, \"accel\": [" + std::to_string(c.x) +
                               ", 0, -0.8]}\n{\"frame\": 3, \"end\": true}";
    ASSERT_TRUE(input.PlayScriptText(script));
    Frames(2);  // the smoothing (500/s) closes the gap within a 0.02 s frame
    EXPECT_NEAR(tilt->HorizontalAxis, c.steer, 1e-5f) << c.x << " g";
    EXPECT_NEAR(userInput->TargetHorizontal, c.steer, 1e-5f) << c.x << " g";
  }
}

TEST_F(MobileControls, TiltAddsTheDriftAngleWhileDrivingForwards) {
  prefs->SetInt("MobileControlsIndex", 2);
  BuildPanel();
  // Sliding 30 degrees to the right at 10 m/s, phone level: steer into the slide.
  const float a = 30 * engine::Mathf::Deg2Rad;
  for (int i = 0; i < 3; ++i) {
    // The velocity is written before every frame because the physics step may change it. With the
    // phone level, all the steering comes from the slide: 30 / 90, about 0.33.
    body->SetVelocity({10 * std::sin(a), 0, 10 * std::cos(a)});
    Frame();
  }
  EXPECT_NEAR(car->VelocityAngle(), 30, 0.01f);
  EXPECT_NEAR(tilt->HorizontalAxis, car->VelocityAngle() / 90, 1e-4f);
}

TEST_F(MobileControls, AccelerometerReportingNanSteersStraight) {
  prefs->SetInt("MobileControlsIndex", 2);
  BuildPanel();
  // The event is built by hand because the scripts carry only ordinary numbers. NaN compares false
  // with everything, so a limit made of comparisons might let it through to the steering.
  SDL_Event e{};
  e.type = SDL_SENSORUPDATE;
  e.sensor.which = -1;  // the accelerometer's id while none was opened
  e.sensor.data[0] = std::numeric_limits<float>::quiet_NaN();
  input.HandleSdlEvent(e);
  Frames(2);
  // The input layer drops the reading: the phone still reads as lying still.
  EXPECT_FALSE(std::isnan(engine::Input::Acceleration().x));
  EXPECT_FLOAT_EQ(tilt->HorizontalAxis, 0);
  EXPECT_FLOAT_EQ(userInput->TargetHorizontal, 0);
}

TEST_F(MobileControls, CalibrationTakesThePresentTiltAsLevelAndIsRemembered) {
  prefs->SetInt("MobileControlsIndex", 2);
  BuildPanel();
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "accel": [0.3, 0, -0.9]}
{"frame": 3, "touches": [{"id": 0, "pos": [400, 300]}]}
{"frame": 4, "touches": [{"id": 0, "up": true}]}
{"frame": 8, "end": true})"));
  // Before calibration 0.3 g still steers by about 0.489, which shows that the later zero comes
  // from the tap on the level button at (400, 300).
  Frames(2);
  EXPECT_GT(tilt->HorizontalAxis, 0.4f);
  Frames(4);  // the level button tapped while held at 0.3 g
  EXPECT_NEAR(prefs->GetFloat("AccelerometerRestTilt", 0), 0.3f, 1e-6f);
  EXPECT_NEAR(tilt->HorizontalAxis, 0, 1e-5f);
  // 0.6 g is 54 degrees, and less the stored 27 it leaves 27, so the result equals that of 0.3 g
  // on an uncalibrated phone. Without the stored level it would be full lock.
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "accel": [0.6, 0, -0.8]}
{"frame": 3, "end": true})"));
  Frames(2);  // 27 degrees past the new level
  EXPECT_NEAR(tilt->HorizontalAxis, (27.0f - 5.0f) / 45.0f, 1e-4f);
}

TEST_F(MobileControls, WheelTurnsWithTheFingerUpToItsLimitAndReturnsWhenReleased) {
  prefs->SetInt("MobileControlsIndex", 1);
  BuildPanel();
  // Round the wheel's centre (150, 150) counter-clockwise: right, top, left, bottom, right.
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [230, 150]}]}
{"frame": 3, "touches": [{"id": 0, "pos": [150, 230]}]}
{"frame": 4, "touches": [{"id": 0, "pos": [70, 150]}]}
{"frame": 5, "touches": [{"id": 0, "pos": [150, 70]}]}
{"frame": 6, "touches": [{"id": 0, "pos": [230, 150]}]}
{"frame": 7, "touches": [{"id": 0, "up": true}]}
{"frame": 80, "end": true})"));
  // The finger takes hold at the right of the wheel and reaches the top in frame 3, a quarter
  // turn. Counter-clockwise counts as positive angle but steers left, so 90 of 180 degrees gives
  // -0.5.
  Frames(3);
  EXPECT_NEAR(wheel->CurrentSteerAngle, 90, 1e-3f);
  EXPECT_NEAR(wheel->HorizontalControl(), -0.5f, 1e-5f);
  Frame();
  EXPECT_NEAR(wheel->CurrentSteerAngle, 180, 1e-3f);  // a full half turn: full left
  EXPECT_NEAR(wheel->HorizontalControl(), -1, 1e-5f);
  // The finger goes on through the bottom and back to the right, which would add up to 360
  // degrees, yet the angle stays at its limit.
  Frames(2);
  EXPECT_FLOAT_EQ(wheel->CurrentSteerAngle, 180);  // further turning is clamped
  EXPECT_FLOAT_EQ(wheel->GetComponent<engine::RectTransform>()->rotation, 180);
  EXPECT_FLOAT_EQ(userInput->TargetHorizontal, -1);  // the scheme hands it to the car input
  Frame();                                           // released: back at 360 degrees a second, 7.2 a frame
  EXPECT_FALSE(wheel->WheelIsPressed);
  // Together with the release frame this makes 12 steps of 7.2, so 86.4 degrees are gone and 93.6
  // remain. Twelve more leave 7.2, and the 25th step reaches zero.
  Frames(11);
  EXPECT_NEAR(wheel->CurrentSteerAngle, 180 - 12 * 7.2f, 1e-3f);
  Frames(12);
  EXPECT_NEAR(wheel->CurrentSteerAngle, 7.2f, 1e-3f);
  Frame();  // 0.5 s after the release, within the float steps' rounding
  EXPECT_NEAR(wheel->CurrentSteerAngle, 0, 1e-3f);
  Frame();
  EXPECT_FLOAT_EQ(wheel->CurrentSteerAngle, 0);
  EXPECT_FLOAT_EQ(wheel->HorizontalControl(), 0);
}

TEST_F(MobileControls, ReleasedWheelWithHelpSettlesWhereTheSteeringIsStraight) {
  prefs->SetInt("MobileControlsIndex", 1);
  BuildPanel();
  const float a = 30 * engine::Mathf::Deg2Rad;
  // Forty frames are far more than the nine or so needed to travel 60 degrees at 7.2 a frame, so
  // the wheel has settled by the end.
  for (int i = 0; i < 40; ++i) {
    body->SetVelocity({10 * std::sin(a), 0, 10 * std::cos(a)});
    Frame();
  }
  // The slide adds 30 / 90 = 0.33 to the right. The free wheel therefore rests at 0.33 * 180 = 60
  // degrees, whose pull to the left cancels it, and not at zero.
  const float h = car->VelocityAngle() / 90;
  EXPECT_NEAR(wheel->CurrentSteerAngle, h * 180, 1e-2f);
  EXPECT_NEAR(wheel->HorizontalControl(), 0, 1e-4f);
}

TEST_F(MobileControls, LeftHandedLayoutMirrorsTheListedControlsAndIsRemembered) {
  BuildPanel();
  Frame();
  engine::RectTransform* throttle = buttons->AccelerationBtn->GetComponent<engine::RectTransform>();
  ASSERT_FLOAT_EQ(throttle->anchoredPosition.x, 700);
  panel->SetLeftHanded(true);
  EXPECT_EQ(prefs->GetInt("LeftHandedControls", -1), 1);
  // Mirroring moves the anchor to the right edge and flips the sign of the offset. On the 800 wide
  // screen, -700 from the right puts the throttle at x 100, which is where the script below
  // touches.
  EXPECT_FLOAT_EQ(throttle->anchorMin.x, 1);
  EXPECT_FLOAT_EQ(throttle->anchoredPosition.x, -700);
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [100, 100]}]}
{"frame": 3, "touches": [{"id": 0, "up": true}]}
{"frame": 4, "end": true})"));
  Frames(2);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 1) << "the throttle is now at the left";
  EXPECT_FLOAT_EQ(userInput->TargetHorizontal, 0) << "and the left steering button moved away";
  Frames(2);
  EXPECT_FLOAT_EQ(buttons->RightSteerBtn->GetComponent<engine::RectTransform>()->anchoredPosition.x, 300)
      << "only the listed controls move";

  // The first panel is removed before a second is built, so the second can know the layout only
  // from the stored preference. Switching back afterwards must restore the original 700.
  ctx.runtime.DestroyImmediate(&panel->Owner().Root());
  car = nullptr;
  BuildPanel();  // the next session starts left-handed
  Frame();
  EXPECT_TRUE(panel->LeftHanded());
  EXPECT_FLOAT_EQ(buttons->AccelerationBtn->GetComponent<engine::RectTransform>()->anchoredPosition.x, -700);
  panel->SetLeftHanded(false);
  EXPECT_FLOAT_EQ(buttons->AccelerationBtn->GetComponent<engine::RectTransform>()->anchoredPosition.x, 700);
}

TEST_F(MobileControls, ActionButtonsRunTheInputsCommandsAndExitNeedsPermission) {
  BuildPanel();
  // Counts how often the input raises the change-view event. One tap must raise it once, not once
  // for the press and again for the release.
  test::EventWatcher<> views(userInput->OnChangeViewAction);
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [500, 500]}]}
{"frame": 2, "touches": [{"id": 0, "up": true}]}
{"frame": 4, "end": true})"));
  Frames(4);
  EXPECT_EQ(views.Count(), 1u);
  EXPECT_FALSE(panel->ExitFromCar->Owner().ActiveSelf()) << "no player controller allows leaving the car";
}

TEST_F(MobileControls, DesktopPanelSwitchesItselfOff) {
  // The platform is changed before the panel is built, since the panel decides as it starts
  // whether it should stay visible.
  engine::Application::SetMobilePlatform(false);
  BuildPanel();
  Frame();
  EXPECT_FALSE(panel->Owner().ActiveSelf());
}

}  // namespace

namespace {

TEST_F(MobileControls, WheelTurnsWhileTheOtherThumbHoldsTheThrottle) {
  prefs->SetInt("MobileControlsIndex", 1);
  BuildPanel();
  ASSERT_TRUE(input.PlayScriptText(R"({"frame": 1, "dt": 0.02, "touches": [{"id": 0, "pos": [700, 100]}]}
{"frame": 3, "touches": [{"id": 1, "pos": [230, 150]}]}
{"frame": 4, "touches": [{"id": 1, "pos": [206.6, 206.6]}]}
{"frame": 5, "touches": [{"id": 1, "pos": [150, 230]}]}
{"frame": 30, "end": true})"));
  // Finger 1 goes from 0 through 45 to 90 degrees round the centre (150, 150), while finger 0
  // rests on the throttle. Eight frames run past the last move with the finger still down, so the
  // wheel must hold 90 degrees instead of turning back, and steer at -90 / 180.
  Frames(8);
  EXPECT_FLOAT_EQ(userInput->Acceleration(), 1);
  EXPECT_NEAR(wheel->CurrentSteerAngle, 90, 0.1f);
  EXPECT_NEAR(userInput->TargetHorizontal, -0.5f, 1e-3f);
}

}  // namespace
