// The car's lamps: indicators and hazard lights blinking at their rate and toggling off, brake lights
// on the pedal's change only, reversing lights on the gear, headlights on the toggle, broken lamps,
// soft fades through the renderer's emission, and the commands reaching a coupled trailer's lamps.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "LampRig.h"
#include "engine/core/Time.h"
#include "support/EventWatcher.h"

namespace {

using Zavrin::CarLighting;
using Zavrin::CarLightType;
using Zavrin::LightObject;
using Zavrin::TurnsStates;

// Puts cars with lamps from LampRig under CarLighting's control and checks what the lamps show. A
// car is put together between BeginConstruction and EndConstruction, and a frame has to run before
// the first command, because the lighting collects its lamps in it. Commands then arrive directly
// through CarLighting or through the car's brake and gear, and the checks read the lamps, the
// OnSetActiveLight events and the renderer's materials. Game time moves by explicit frames, so the
// blink and fade checks depend on the number and length of the frames run before them.
class CarLights : public test::LampRig {
 protected:
  struct Lamps {
    test::PedalCar* car = nullptr;
    CarLighting* lighting = nullptr;
    std::vector<LightObject*> main, left, right, brake, reverse;
  };

  // Ten lamps like a generated car's: two of each kind.
  Lamps AddLitCar(const std::string& name) {
    Lamps l;
    ctx.runtime.BeginConstruction();
    l.car = AddCar(name);
    l.lighting = l.car->Owner().AddComponent<CarLighting>();
    // The lamps hang below a child object, not on the car's own object, so the lighting has to
    // search down the hierarchy to find them.
    engine::SceneObject* body = ctx.Create("lamps", &l.car->Owner());
    for (int i = 0; i < 2; ++i) {
      l.main.push_back(AddLamp(body, CarLightType::Main));
      l.left.push_back(AddLamp(body, CarLightType::TurnLeft));
      l.right.push_back(AddLamp(body, CarLightType::TurnRight));
      l.brake.push_back(AddLamp(body, CarLightType::Brake));
      l.reverse.push_back(AddLamp(body, CarLightType::Reverse));
    }
    // Car, lighting and lamps are complete before construction ends; a lamp added after the
    // starting frame would come too late for the collection.
    ctx.runtime.EndConstruction();
    ctx.Frame(0.02);  // starts: the lighting collects its lamps
    return l;
  }

  // Eight of these frames make one second, which is the unit the blink tests count in.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ctx.Frame(0.125);
  }

  // Counts what Shows reports, not the LightIsOn flag: the two can differ, as a lamp broken while
  // lit keeps the flag with its light disabled.
  static int Lit(const std::vector<LightObject*>& lamps) {
    int n = 0;
    for (const LightObject* lamp : lamps) n += Shows(*lamp) ? 1 : 0;
    return n;
  }
};

TEST_F(CarLights, CollectsItsLampsByKindAndKeepsTheDefaults) {
  // Made outside any scene, so nothing has started and the values read are the plain member
  // defaults.
  const CarLighting fresh;
  EXPECT_FLOAT_EQ(fresh.TurnsSwitchHalfRepeatTime, 0.5f);
  const LightObject lamp;
  // The speeds are rates per second: 10 gives a full fade in 0.1 s and 2 gives one in 0.5 s, which
  // the soft lamp test relies on.
  EXPECT_FLOAT_EQ(lamp.OnSwitchSpeed, 10);
  EXPECT_FLOAT_EQ(lamp.OffSwitchSpeed, 2);
  EXPECT_FLOAT_EQ(lamp.Intensity, 2);
  EXPECT_EQ(lamp.CarLightType, CarLightType::Main);

  Lamps l = AddLitCar("car");
  EXPECT_EQ(l.lighting->MainLights.size(), 2u);
  EXPECT_EQ(l.lighting->LeftTurnLights.size(), 2u);
  EXPECT_EQ(l.lighting->RightTurnLights.size(), 2u);
  EXPECT_EQ(l.lighting->BrakeLights.size(), 2u);
  EXPECT_EQ(l.lighting->ReverseLights.size(), 2u);
  EXPECT_EQ(l.lighting->LeftTurnLights[0].Get(), l.left[0]);
  // AddLitCar never calls SetCar, so the lighting must have found the car by itself.
  EXPECT_EQ(l.lighting->Car(), l.car);
  for (auto* group : {&l.main, &l.left, &l.right, &l.brake, &l.reverse}) EXPECT_EQ(Lit(*group), 0);
}

// Each row presses indicator commands one after the other, 0.25 s apart, then watches the lamps
// blink for two seconds in 0.125 s frames (binary fractions: game time adds up exactly).
TEST_F(CarLights, IndicatorsAndHazardsBlinkAndToggle) {
  using Event = std::tuple<CarLightType, bool>;
  struct Row {
    const char* what;
    std::vector<TurnsStates> presses;
    TurnsStates state;
    // Which sides should still be blinking after the last press, not after each one.
    bool leftBlinks, rightBlinks;
    // The events of all presses together, in order. The blinking itself must add none, since only
    // commands raise them.
    std::vector<Event> events;
  };
  const std::vector<Row> rows = {
      {"left", {TurnsStates::Left}, TurnsStates::Left, true, false, {{CarLightType::TurnLeft, true}}},
      {"left twice: off with one (TurnLeft, false)",
       {TurnsStates::Left, TurnsStates::Left},
       TurnsStates::Off,
       false,
       false,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnLeft, false}}},
      {"left then right: no (TurnLeft, false)",
       {TurnsStates::Left, TurnsStates::Right},
       TurnsStates::Right,
       false,
       true,
       {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}}},
      {"hazards: both sides",
       {TurnsStates::Alarm},
       TurnsStates::Alarm,
       true,
       true,
       {{CarLightType::Alarm, true}}},
      {"hazards twice",
       {TurnsStates::Alarm, TurnsStates::Alarm},
       TurnsStates::Off,
       false,
       false,
       {{CarLightType::Alarm, true}, {CarLightType::Alarm, false}}},
      {"off while off", {TurnsStates::Off}, TurnsStates::Off, false, false, {}},
  };
  // The rows share one scene and earlier cars are not removed, so each row uses its own car and
  // listens to that car's lighting alone.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Lamps l = AddLitCar(row.what);
    test::EventWatcher<CarLightType, bool> events(l.lighting->OnSetActiveLight);
    for (TurnsStates s : row.presses) {
      l.lighting->TurnsEnable(s);
      Frames(2);
    }
    EXPECT_EQ(l.lighting->CurrentTurnsState(), row.state);
    EXPECT_EQ(events.calls, row.events);
    // Lit for the first half of each second from the last press, dark for the second.
    int leftLitFrames = 0, rightLitFrames = 0, leftChanges = 0;
    // Sampled before the loop, so that the first pass is not counted as a change.
    bool leftBefore = Lit(l.left) == 2;
    const bool blinking = row.leftBlinks || row.rightBlinks;
    // The last press started the blink 0.25 s ago: 0.25 s lit remain, then half-second halves.
    for (int i = 0; i < 16; ++i) {
      const int left = Lit(l.left), right = Lit(l.right);
      EXPECT_TRUE(left == 0 || left == 2) << "the side's lamps blink together";
      // The 2 stands for the two frames already run since the last press. Passes 0 and 1 are lit,
      // 2 to 5 dark, 6 to 9 lit, 10 to 13 dark, 14 and 15 lit: eight lit passes and four changes,
      // the totals checked below.
      const bool expectLit = blinking && ((i + 2) % 8) < 4;
      EXPECT_EQ(left == 2, row.leftBlinks && expectLit) << "frame " << i;
      EXPECT_EQ(right == 2, row.rightBlinks && expectLit) << "frame " << i;
      leftLitFrames += left == 2;
      rightLitFrames += right == 2;
      leftChanges += (left == 2) != leftBefore;
      leftBefore = left == 2;
      // Advances after the checks, so pass 0 sees the lamps exactly 0.25 s after the last press.
      Frames(1);
    }
    EXPECT_EQ(leftLitFrames, row.leftBlinks ? 8 : 0);
    EXPECT_EQ(rightLitFrames, row.rightBlinks ? 8 : 0);
    if (row.leftBlinks) {
      EXPECT_EQ(leftChanges, 4);  // two blinks in two seconds
    }
  }
}

TEST_F(CarLights, BlinkRateFollowsTheHalfRepeatTime) {
  Lamps l = AddLitCar("car");
  // 0.375 s is exactly three frames, so the halves switch on a frame boundary with no rounding.
  l.lighting->TurnsSwitchHalfRepeatTime = 0.375f;
  l.lighting->TurnsEnable(TurnsStates::Right);
  std::vector<int> lit;
  for (int i = 0; i < 12; ++i) {
    // Read before the frame runs: the first entry shows that the press lights the lamps at once,
    // without waiting for a frame.
    lit.push_back(Lit(l.right) == 2);
    Frames(1);
  }
  EXPECT_EQ(lit, (std::vector<int>{1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}));
}

TEST_F(CarLights, BrakeLightsFollowThePedalOnlyOnChange) {
  Lamps l = AddLitCar("car");
  test::EventWatcher<CarLightType, bool> events(l.lighting->OnSetActiveLight);
  l.car->SetBrake(0.4f);
  // The pedal is held over several frames so that a command repeated per frame would show up as
  // extra events.
  for (int i = 0; i < 5; ++i) ctx.Frame(0.02);
  EXPECT_EQ(Lit(l.brake), 2);
  EXPECT_TRUE(l.lighting->InBrake());
  EXPECT_EQ(events.calls, (std::vector<std::tuple<CarLightType, bool>>{{CarLightType::Brake, true}}));
  l.car->SetBrake(0);
  ctx.Frame(0.02);
  EXPECT_EQ(Lit(l.brake), 0);
  EXPECT_EQ(events.Count(), 2u);
}

TEST_F(CarLights, ReversingLightsFollowTheGear) {
  Lamps l = AddLitCar("car");
  l.car->SetCurrentGear(-1);
  // No frame runs between the gear change and this check: the lamps must follow within the call.
  EXPECT_EQ(Lit(l.reverse), 2);
  l.car->SetCurrentGear(1);
  EXPECT_EQ(Lit(l.reverse), 0);
  l.car->SetCurrentGear(-1);
  // Letting go of the car switches its reversing lights off and stops listening to it.
  l.lighting->SetCar(nullptr);
  EXPECT_EQ(Lit(l.reverse), 0);
  // The gear was left in reverse, so it goes through first to make a real change into reverse, one
  // that a lighting still listening would react to.
  l.car->SetCurrentGear(1);
  l.car->SetCurrentGear(-1);
  EXPECT_EQ(Lit(l.reverse), 0);
}

TEST_F(CarLights, HeadlightToggleRemembersItsStateThroughSwitchingAllOff) {
  Lamps l = AddLitCar("car");
  l.lighting->SwitchMainLights();
  EXPECT_EQ(Lit(l.main), 2);
  l.lighting->TurnsEnable(TurnsStates::Alarm);
  // Darkens the lamps and ends the hazards but leaves the remembered headlight state at on, so the
  // next toggle goes to off and the one after it lights them.
  l.lighting->SwithOffAllLights();
  EXPECT_EQ(Lit(l.main), 0);
  EXPECT_EQ(l.lighting->CurrentTurnsState(), TurnsStates::Off);
  EXPECT_TRUE(l.lighting->MainLightsIsOn());
  l.lighting->SwitchMainLights();  // flips the remembered "on": stays off
  EXPECT_EQ(Lit(l.main), 0);
  l.lighting->SwitchMainLights();
  EXPECT_EQ(Lit(l.main), 2);
}

TEST_F(CarLights, SetLightsNamesAGroupOrAnIndicatorState) {
  Lamps l = AddLitCar("car");
  l.lighting->SetLights(CarLightType::Brake, true);
  EXPECT_EQ(Lit(l.brake), 2);
  l.lighting->SetLights(CarLightType::TurnRight, true);
  EXPECT_EQ(l.lighting->CurrentTurnsState(), TurnsStates::Right);
  l.lighting->SetLights(CarLightType::Alarm, true);
  EXPECT_EQ(l.lighting->CurrentTurnsState(), TurnsStates::Alarm);
  // The hazards are on here, not the left indicator: switching off one side ends whatever
  // indicator state is current.
  l.lighting->SetLights(CarLightType::TurnLeft, false);
  EXPECT_EQ(l.lighting->CurrentTurnsState(), TurnsStates::Off);
}

TEST_F(CarLights, ABrokenBrakeLampStaysDarkUntilRepairedThenLightsAtTheNextChange) {
  Lamps l = AddLitCar("car");
  LightObject* lamp = l.brake[0];
  lamp->Kill();
  EXPECT_EQ(lamp->Renderer()->materials[0].Get(), broken);
  l.car->SetBrake(1);
  ctx.Frame(0.02);
  EXPECT_FALSE(lamp->LightIsOn());
  EXPECT_EQ(lamp->Renderer()->materials[0].Get(), broken);
  EXPECT_FALSE(lamp->LightGO.Get()->Enabled());
  EXPECT_TRUE(Shows(*l.brake[1]));  // its twin is whole
  lamp->RestoreObject();
  EXPECT_EQ(lamp->Renderer()->materials[0].Get(), unlit);
  ctx.Frame(0.02);  // still braking: no change, no command
  EXPECT_FALSE(Shows(*lamp));
  // Release and press each get their own frame, so the lighting sees two changes and sends a new
  // on command.
  l.car->SetBrake(0);
  ctx.Frame(0.02);
  l.car->SetBrake(1);
  ctx.Frame(0.02);
  EXPECT_TRUE(Shows(*lamp));
}

TEST_F(CarLights, ALampThatBreaksWhileLitGoesDarkAtOnce) {
  Lamps l = AddLitCar("car");
  l.lighting->SwitchMainLights();
  l.main[0]->Kill();
  EXPECT_FALSE(l.main[0]->LightGO.Get()->Enabled());
  EXPECT_TRUE(l.main[0]->LightIsOn());  // breaking leaves the state; the next command clears it
  // The first toggle clears the broken lamp's state, the second tries to light it and is refused;
  // only its twin comes on.
  l.lighting->SwitchMainLights();
  l.lighting->SwitchMainLights();
  EXPECT_FALSE(l.main[0]->LightIsOn());
  EXPECT_EQ(Lit(l.main), 1);
}

// Soft lamps keep their lit glass and move only the renderer's emission scale.
TEST_F(CarLights, SoftLampsFadeInWithinATenthAndOutWithinHalfASecond) {
  // Built by hand because AddLitCar makes no soft lamps; the last argument of AddLamp below asks
  // for one.
  ctx.runtime.BeginConstruction();
  test::PedalCar* car = AddCar("car");
  auto* lighting = car->Owner().AddComponent<CarLighting>();
  LightObject* lamp = AddLamp(&car->Owner(), CarLightType::Brake, true);
  ctx.runtime.EndConstruction();
  ctx.Frame(0.02);
  const engine::MeshRenderer* r = lamp->Renderer();
  ASSERT_EQ(lamp->MaterialForSoftSwitch(), lit);
  EXPECT_EQ(r->materials[0].Get(), lit);
  EXPECT_TRUE(r->EmissionOverrideScales());
  EXPECT_EQ(r->EmissionOverride().r, 0.0f);

  lighting->SetActiveBrake(true);
  EXPECT_TRUE(lamp->IsFading());
  std::vector<float> glow;
  for (int i = 0; i < 6; ++i) {
    ctx.Frame(0.02);
    glow.push_back(r->EmissionOverride().r);
  }
  // t goes 0, 0.2, 0.4 ... in 0.02 s frames at rate 10: the full glow after 0.1 s.
  EXPECT_NEAR(glow[0], 0.4f, 1e-5f);
  // One frame adds 0.02 * 10 = 0.2 of the fade, and the full glow is 2, so the scale grows by 0.4
  // a frame.
  EXPECT_NEAR(glow[1], 0.8f, 1e-5f);
  EXPECT_LT(glow[2], 2.0f);
  EXPECT_FLOAT_EQ(glow[5], 2.0f);
  EXPECT_FALSE(lamp->IsFading());
  EXPECT_TRUE(lamp->LightGO.Get()->Enabled());

  lighting->SetActiveBrake(false);
  EXPECT_FALSE(lamp->LightGO.Get()->Enabled());    // the beam goes at once
  EXPECT_FLOAT_EQ(r->EmissionOverride().r, 1.0f);  // fading out starts from white, not the glow
  int frames = 0;
  // The cap turns a fade that never ends into a failed check instead of a hang.
  while (lamp->IsFading() && frames < 100) {
    ctx.Frame(0.02);
    ++frames;
  }
  // At rate 2 the fade takes 0.5 s, or 25 frames; the bounds leave one frame either way.
  EXPECT_LE(frames * 0.02, 0.52);
  EXPECT_GE(frames * 0.02, 0.48);
  EXPECT_FLOAT_EQ(r->EmissionOverride().r, 0.0f);
  EXPECT_EQ(r->materials[0].Get(), lit);  // never swapped back
  EXPECT_EQ(lit->emission.r, 1.0f);       // the shared material is untouched
}

TEST_F(CarLights, ALampWithoutARendererSwitchesItsStateAndLight) {
  ctx.runtime.BeginConstruction();
  test::PedalCar* car = AddCar("car");
  auto* lighting = car->Owner().AddComponent<CarLighting>();
  // The final false leaves out the renderer, so there is no glass to swap and only the flag and
  // the light can change.
  LightObject* bare = AddLamp(&car->Owner(), CarLightType::Main, false, false);
  LightObject* softBare = AddLamp(&car->Owner(), CarLightType::Main, true, false);
  ctx.runtime.EndConstruction();
  ctx.Frame(0.02);
  lighting->SwitchMainLights();
  EXPECT_TRUE(bare->LightIsOn());
  EXPECT_TRUE(bare->LightGO.Get()->Enabled());
  EXPECT_TRUE(softBare->LightIsOn());
  EXPECT_EQ(softBare->MaterialForSoftSwitch(), nullptr);
  lighting->SwitchMainLights();
  EXPECT_FALSE(bare->LightGO.Get()->Enabled());
}

TEST_F(CarLights, ALampStartsInItsEnableOnStartState) {
  ctx.runtime.BeginConstruction();
  test::PedalCar* car = AddCar("car");
  LightObject* on = AddLamp(&car->Owner(), CarLightType::Main);
  // Set before construction ends, so the value is in place when the lamp starts. This car has no
  // CarLighting; the lamps act on their own.
  on->EnableOnStart = true;
  LightObject* off = AddLamp(&car->Owner(), CarLightType::Main);
  ctx.runtime.EndConstruction();
  ctx.Frame(0.02);
  EXPECT_TRUE(Shows(*on));
  EXPECT_FALSE(Shows(*off));
  on->Switch();
  EXPECT_FALSE(Shows(*on));
}

TEST_F(CarLights, ACoupledTrailerGetsEveryCommandAndGoesDarkWhenUncoupled) {
  Lamps car = AddLitCar("car");
  Lamps trailer = AddLitCar("trailer");
  trailer.lighting->SetCar(nullptr);  // a trailer has no pedals of its own
  car.lighting->SetAdditionalLighting(trailer.lighting);
  test::EventWatcher<CarLightType, bool> trailerEvents(trailer.lighting->OnSetActiveLight);

  car.lighting->TurnsEnable(TurnsStates::Left);
  EXPECT_EQ(Lit(trailer.left), 2);
  // Five frames are 0.625 s, inside the dark half; four more make 1.125 s, inside the next lit
  // one.
  Frames(5);
  EXPECT_EQ(Lit(car.left), 0);
  EXPECT_EQ(Lit(trailer.left), 0);  // blinking in step
  Frames(4);
  EXPECT_EQ(Lit(trailer.left), 2);
  car.car->SetBrake(1);
  ctx.Frame(0.02);
  EXPECT_EQ(Lit(trailer.brake), 2);
  car.car->SetCurrentGear(-1);
  EXPECT_EQ(Lit(trailer.reverse), 2);
  car.lighting->SwitchMainLights();
  EXPECT_EQ(Lit(trailer.main), 2);
  // Left indicator, brake, reverse and headlights, one event each; the blinks in between add none.
  EXPECT_EQ(trailerEvents.Count(), 4u);

  // Uncoupling: the car stops forwarding and the trailer switches itself off.
  car.lighting->SetAdditionalLighting(nullptr);
  trailer.lighting->SwithOffAllLights();
  for (auto* group : {&trailer.main, &trailer.left, &trailer.right, &trailer.brake, &trailer.reverse})
    EXPECT_EQ(Lit(*group), 0);
  // About 1.145 s of the blink had passed, so one more second would land in a lit half if the
  // trailer were still blinking.
  Frames(8);
  EXPECT_EQ(Lit(trailer.left), 0);
  car.lighting->TurnsEnable(TurnsStates::Right);
  EXPECT_EQ(Lit(car.right), 2);
  EXPECT_EQ(Lit(trailer.right), 0);
}

TEST_F(CarLights, ALightingChainedBackToItselfIsRefused) {
  Lamps a = AddLitCar("a");
  Lamps b = AddLitCar("b");
  a.lighting->SetAdditionalLighting(b.lighting);
  // The first link already leads from a to b, so this one would close a loop; b keeps no
  // additional lighting and logs the refusal under its own name.
  b.lighting->SetAdditionalLighting(a.lighting);
  EXPECT_EQ(b.lighting->AdditionalLighting(), nullptr);
  EXPECT_TRUE(ctx.log.Contains("[b] CarLighting: the additional lighting leads back to this car"));
  a.lighting->SwitchMainLights();  // goes down the chain once and ends
  EXPECT_EQ(Lit(b.main), 2);
}

}  // namespace
