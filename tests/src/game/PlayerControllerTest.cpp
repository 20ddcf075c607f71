// The player controller: made from the platform's template, binds its player components together,
// marks the player's vehicle, stops the engine of the car it leaves, and leaving and entering a car.
#include <gtest/gtest.h>

#include <vector>

#include "PlayerRig.h"
#include "effects/VehicleSFX.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/audio/AudioListener.h"
#include "engine/platform/Application.h"
#include "game/ParkedCarControl.h"
#include "game/PlayerController.h"
#include "player/CameraController.h"
#include "player/CarControllerInput.h"
#include "support/EventWatcher.h"
#include "ui/CarStateUI.h"

namespace {

using Zavrin::CarController;
using Zavrin::CarControllerInput;
using Zavrin::PlayerController;

// Fixture that gives the rig one player template for each platform setting before any test runs,
// so a controller can be made whichever way the mobile flag stands. The desktop one is the default
// here, and the true argument marks the touch one.
class PlayerControllerTest : public test::PlayerRig {
 protected:
  PlayerControllerTest() {
    AddPlayerTemplate("Desktop Player");
    AddPlayerTemplate("Touch Player", true);
  }
  // Looks the input up under the given controller at each call, so the result belongs to that live
  // copy and not to the template it was made from.
  static CarControllerInput* InputOf(PlayerController& p) {
    return p.Owner().GetComponentInChildren<CarControllerInput>(true);
  }
};

TEST_F(PlayerControllerTest, MadeOnceFromThePlatformsTemplate) {
  struct Row {
    bool mobile;
    const char* name;
  };
  for (const Row& row : std::vector<Row>{{false, "Desktop Player"}, {true, "Touch Player"}}) {
    SCOPED_TRACE(row.name);
    // The flag has to be set before the controller is asked for, because the template is picked
    // when the controller is made.
    engine::Application::SetMobilePlatform(row.mobile);
    PlayerController* p = PlayerController::GetOrCreatePlayerController();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Owner().Name(), row.name);
    EXPECT_EQ(PlayerController::Instance(), p);
    EXPECT_EQ(PlayerController::GetOrCreatePlayerController(), p) << "the live one is reused";
    ASSERT_NE(InputOf(*p), nullptr);
    EXPECT_EQ(p->InitializeObjects.size(), 1u);
    // Copying a template has to redirect its internal references. An entry still aimed at the
    // template's own input would differ from the one found under the copy.
    EXPECT_EQ(p->InitializeObjects[0].Get(), InputOf(*p)) << "the list points into the copy";
    // Without this the second row would be handed the live "Desktop Player" again, since an
    // existing controller is reused whatever the platform flag says.
    ctx.runtime.DestroyImmediate(&p->Owner());
  }
}

TEST_F(PlayerControllerTest, BindsItsComponentsAndMarksThePlayersCar) {
  CarController* first = AddCar("first");
  CarController* second = AddCar("second", {10, 0, 0});
  PlayerController* p = PlayerController::GetOrCreatePlayerController();
  CarControllerInput* input = InputOf(*p);
  ASSERT_TRUE(p->Initialize(first));
  EXPECT_TRUE(first->IsPlayerVehicle);
  // The binding runs both ways: the input knows its car and the car knows its control. Both ends
  // are checked here and again after the switch.
  EXPECT_EQ(input->Car(), first);
  EXPECT_EQ(first->CarControl(), input);

  // Attached after the first binding, so the count covers only the stop caused by moving to the
  // second car.
  test::EventWatcher<> firstStopped(first->OnStopEngineAction);
  // There is no Uninitialize in between: binding a new car must itself release the old one,
  // clearing its player mark and its control.
  ASSERT_TRUE(p->Initialize(second));
  EXPECT_EQ(firstStopped.Count(), 1u) << "the car left behind is switched off";
  EXPECT_FALSE(first->IsPlayerVehicle);
  EXPECT_EQ(first->CarControl(), nullptr);
  EXPECT_TRUE(second->IsPlayerVehicle);
  EXPECT_EQ(input->Car(), second);
  EXPECT_TRUE(input->Owner().ActiveInHierarchy());

  test::EventWatcher<> secondStopped(second->OnStopEngineAction);
  p->Uninitialize();
  EXPECT_EQ(secondStopped.Count(), 1u);
  EXPECT_FALSE(second->IsPlayerVehicle);
  EXPECT_FALSE(input->IsInitialized());
  EXPECT_FALSE(p->Owner().ActiveSelf());
  // The input is switched off through its parent: Uninitialize deactivates the controller's
  // object, and everything below it goes inactive in the hierarchy.
  EXPECT_FALSE(input->Owner().ActiveInHierarchy());
}

TEST_F(PlayerControllerTest, TheAudioListenerMovesWithThePlayersCar) {
  CarController* first = AddCar("first");
  CarController* second = AddCar("second", {10, 0, 0});
  // The sounds component sits on a child of each car, while the listener is looked for on the
  // car's own object.
  for (CarController* car : {first, second})
    ctx.Create("Sounds", &car->Owner())->AddComponent<Zavrin::VehicleSFX>();
  auto listenerOn = [](CarController* car) { return car->Owner().GetComponent<engine::AudioListener>(); };
  PlayerController* p = PlayerController::GetOrCreatePlayerController();

  ASSERT_TRUE(p->Initialize(first));
  ASSERT_NE(listenerOn(first), nullptr);
  EXPECT_EQ(engine::AudioListener::Enabled().size(), 1u);
  ASSERT_TRUE(p->Initialize(second));
  // The old listener is checked only after a frame has run, whereas the one added by the first
  // binding is expected at once.
  Frame();
  EXPECT_EQ(listenerOn(first), nullptr) << "the car left behind no longer hears";
  ASSERT_NE(listenerOn(second), nullptr);
  // Exactly one enabled listener rules out both cars hearing together, and the assertion also
  // guards the front() call below against an empty list.
  ASSERT_EQ(engine::AudioListener::Enabled().size(), 1u);
  EXPECT_EQ(&engine::AudioListener::Enabled().front()->Owner(), &second->Owner());

  p->Uninitialize();
  Frame();
  EXPECT_EQ(listenerOn(second), nullptr);
  EXPECT_EQ(engine::AudioListener::Enabled().size(), 0u);

  // Changed while no car is bound, so the next Initialize is the one that reads it. The same
  // controller is used again after Uninitialize.
  p->NeedAddAudiolistinerToCar = false;
  ASSERT_TRUE(p->Initialize(first));
  EXPECT_EQ(listenerOn(first), nullptr) << "this template leaves the listener where it is";
}

TEST_F(PlayerControllerTest, VehicleThatIsNotACarBindsWithoutACar) {
  // With no type argument the helper builds a vehicle that is not a CarController. Binding must
  // still succeed and mark it as the player's, with Car() left null.
  auto trailer = test::CreateWheeledVehicle(ctx, {});
  PlayerController* p = PlayerController::GetOrCreatePlayerController();
  ASSERT_TRUE(p->Initialize(trailer.vehicle));
  EXPECT_EQ(p->Car(), nullptr);
  EXPECT_TRUE(trailer.vehicle->IsPlayerVehicle);
  EXPECT_TRUE(InputOf(*p)->IsInitialized());
  p->Uninitialize();
  EXPECT_FALSE(trailer.vehicle->IsPlayerVehicle);
  // Having no car is a normal case and logs no error, unlike binding to a null vehicle.
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(PlayerControllerTest, FailedBindingDestroysTheController) {
  PlayerController* p = PlayerController::GetOrCreatePlayerController();
  // The reference turns false once the controller is destroyed, so it can still be tested after
  // the frame below, when the raw pointer must no longer be used.
  const engine::Ref<PlayerController> ref = p;
  EXPECT_FALSE(p->Initialize(nullptr));
  EXPECT_TRUE(ctx.log.Contains("Error initialize player: Car is null"));
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(PlayerController::Instance(), nullptr);
  EXPECT_NE(PlayerController::GetOrCreatePlayerController(), nullptr) << "the next call makes a fresh one";
}

TEST_F(PlayerControllerTest, LeavingAndEnteringACar) {
  CarController* car = AddCar("car");
  PlayerController* p = PlayerController::GetOrCreatePlayerController();
  test::EventWatcher<CarController*> exits(p->OnExitAction);
  // Initialize binds the car but does not count as entering it, so the ExitFromCar that follows
  // must change nothing.
  p->Initialize(car);
  p->ExitFromCar();
  EXPECT_EQ(exits.Count(), 0u) << "no exit before entering";
  EXPECT_TRUE(p->IsInitialized());

  // Entering works on a car that is already bound, and it is this call that makes leaving
  // possible.
  p->EnterInCar(car);
  EXPECT_TRUE(p->CanExitFromCar());
  Frame();
  Tap(SDL_SCANCODE_F);  // the input's leave key
  ASSERT_EQ(exits.Count(), 1u);
  EXPECT_EQ(std::get<0>(exits.Last()), car);
  EXPECT_FALSE(p->IsInitialized());
  EXPECT_FALSE(car->IsPlayerVehicle);
  // The cast gives null both for a missing control and for one of another type, so this proves the
  // parked control has replaced the player's input.
  EXPECT_NE(dynamic_cast<Zavrin::ParkedCarControl*>(car->CarControl()), nullptr) << "left parked";
  // Since this stays true after leaving, it cannot tell whether the player is in a car;
  // IsInitialized() can.
  EXPECT_TRUE(p->CanExitFromCar()) << "never cleared";

  // Entering again goes through the same controller.
  EXPECT_EQ(PlayerController::GetOrCreatePlayerController(), p);
  p->EnterInCar(car);
  EXPECT_TRUE(car->IsPlayerVehicle);
  EXPECT_EQ(car->CarControl(), InputOf(*p));
}

// Out of a car that still rolls: nobody at the wheel, it brakes to a stop and stands on its hand
// brake instead of rolling on.
TEST_F(PlayerControllerTest, ACarLeftRollingBrakesToAStop) {
  test::AddFloor(ctx);
  test::AddGroundDetection(ctx);
  CarController* car = AddCar("car", {0, test::kTestVehicleRideHeight, 0});
  // The body must be dynamic here, or the velocity set below and the braking would not play out in
  // the physics.
  car->RB()->isKinematic = false;
  car->EnterInCar();
  PlayerController* p = PlayerController::Instance();
  ASSERT_NE(p, nullptr);
  test::EventWatcher<CarController*> exits(p->OnExitAction);
  p->OnExitAction.Add([](CarController*) {});  // someone on foot takes over
  for (int i = 0; i < 25; ++i) Frame();
  // The speed is set directly instead of being driven up to, which keeps the start of the roll
  // independent of engine and gearbox.
  car->RB()->SetVelocity(car->Owner().Forward() * 6);
  Frame();
  const float rolling = car->CurrentSpeed();
  // Guards against an empty pass: a car that was already standing would meet the final speed check
  // without braking at all.
  ASSERT_GT(rolling, 4);
  p->ExitFromCar();
  ASSERT_EQ(exits.Count(), 1u);
  // At 0.02 s a frame this is 3 s, so a car leaving at 6 m/s has to lose about 2 m/s each second
  // on average to pass.
  for (int i = 0; i < 150; ++i) Frame();
  EXPECT_LT(car->CurrentSpeed(), 0.05f) << "left at " << rolling << " m/s, it rolled on";
  const auto* parked = dynamic_cast<Zavrin::ParkedCarControl*>(car->CarControl());
  ASSERT_NE(parked, nullptr);
  EXPECT_TRUE(parked->HandBrake());
}

// The car's own enter and leave calls go through the player controller: input, camera and
// dashboard follow the car in, and let go of it on the way out.
TEST_F(PlayerControllerTest, TheCarsEnterAndExitCallsBindThePlayer) {
  CarController* first = AddCar("first");
  CarController* second = AddCar("second", {6, 0, 0});
  second->ExitFromCar();  // nobody drives yet: nothing to leave, nothing made
  EXPECT_EQ(PlayerController::Instance(), nullptr);

  first->EnterInCar();
  PlayerController* p = PlayerController::Instance();
  ASSERT_NE(p, nullptr) << "made from the template on first entry";
  // Can only be attached now, as the controller did not exist before the first entry. It also
  // serves as the handler that lets the exit go through.
  test::EventWatcher<CarController*> exits(p->OnExitAction);
  EXPECT_EQ(p->Car(), first);
  EXPECT_TRUE(first->IsPlayerVehicle);
  EXPECT_EQ(first->CarControl(), InputOf(*p));

  second->ExitFromCar();  // any car's call leaves the car the player is in
  ASSERT_EQ(exits.Count(), 1u);
  // The event carries the car that was left, not the one whose ExitFromCar was called.
  EXPECT_EQ(std::get<0>(exits.Last()), first);
  EXPECT_FALSE(first->IsPlayerVehicle);
  EXPECT_NE(dynamic_cast<Zavrin::ParkedCarControl*>(first->CarControl()), nullptr);
  EXPECT_FALSE(InputOf(*p)->IsInitialized());

  second->EnterInCar();
  EXPECT_EQ(PlayerController::Instance(), p) << "the same controller drives the next car";
  EXPECT_EQ(p->Car(), second);
  EXPECT_EQ(second->CarControl(), InputOf(*p));
  EXPECT_EQ(InputOf(*p)->Car(), second);
}

// A scene without anyone on foot: the leave key keeps the player in the car it entered, with its
// controls, rather than leaving nobody to play.
TEST_F(PlayerControllerTest, WithNobodyOnFootLeavingKeepsThePlayerInTheCar) {
  CarController* car = AddCar("car");
  car->EnterInCar();
  // Nothing is added to OnExitAction in this test. In the tests above the watcher itself is a
  // handler, which is enough for leaving to go ahead; here the exit is refused with a log message.
  PlayerController* p = PlayerController::Instance();
  ASSERT_NE(p, nullptr);
  Frame();
  Tap(SDL_SCANCODE_F);
  EXPECT_TRUE(p->IsInitialized());
  EXPECT_TRUE(car->IsPlayerVehicle);
  EXPECT_EQ(car->CarControl(), InputOf(*p));
  EXPECT_EQ(ctx.log.Count("nobody on foot to take over"), 1);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(PlayerControllerTest, DestroyingTheControllerReleasesTheCar) {
  CarController* car = AddCar("car");
  PlayerController* p = PlayerController::GetOrCreatePlayerController();
  p->Initialize(car);
  // Uninitialize is not called first, so the release has to come from the destruction itself.
  // Destroy takes effect by the end of the frame below, after which p must not be used.
  ctx.runtime.Destroy(&p->Owner());
  Frame();
  EXPECT_FALSE(car->IsPlayerVehicle);
}

TEST_F(PlayerControllerTest, SetWorldPosCopiesThePose) {
  engine::SceneObject* target = ctx.Create("seat");
  const auto turn = engine::Quaternion::AngleAxis(30, engine::Vector3::Up());
  target->SetPositionAndRotation({1, 2, 3}, turn);
  PlayerController* p = PlayerController::GetOrCreatePlayerController();
  // No car is bound at this point: placing the controller does not depend on Initialize.
  p->SetWorldPos(*target);
  EXPECT_TRUE(engine::Vector3::Distance(p->Owner().Position(), {1, 2, 3}) < 1e-5f);
  EXPECT_TRUE(engine::Quaternion::Angle(p->Owner().Rotation(), turn) < 0.01f);
}

}  // namespace

namespace {

// The shipped template, read from assets/ the way the game reads it.
TEST(ShippedPlayerController, TemplateBindsItsInputToTheCar) {
  // Game types are registered before the load, so that the components named in the template's JSON
  // can be created.
  Zavrin::RegisterGameTypes();
  engine::FileAssetStore store(ZAVRIN_SOURCE_DIR "/assets");
  engine::ScopedAssetStore scope(store);
  test::SceneTestContext ctx;
  // Selected again after the context is built, so that loads from here on read the shipped assets
  // whatever store the context's setup chose.
  engine::AssetStore::SetCurrent(&store);
  auto* resources = store.Load<Zavrin::ResourcesSettings>("resources/ResourcesSettings.json");
  ASSERT_NE(resources, nullptr);
  ASSERT_TRUE(resources->PlayerControllerPrefab);
  auto v = test::CreateWheeledVehicle<CarController>(ctx, {});
  engine::SceneObject* made = engine::Instantiate(*resources->PlayerControllerPrefab);
  ASSERT_NE(made, nullptr);
  auto* p = made->GetComponent<PlayerController>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->NeedAddAudiolistinerToCar);
  ASSERT_EQ(p->InitializeObjects.size(), 4u);  // the input, the camera rig, the dashboard, the race readout
  // The checks below find the components by their position in the list: 0 is the input, 1 the
  // camera rig, 2 the dashboard. Reordering the template's list breaks them even if every
  // component is still there.
  auto* input = dynamic_cast<CarControllerInput*>(p->InitializeObjects[0].Get());
  ASSERT_NE(input, nullptr);
  EXPECT_NE(&input->Owner(), made) << "the input sits on a child";
  auto* rig = dynamic_cast<Zavrin::CameraController*>(p->InitializeObjects[1].Get());
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->UserControl.Get(), input) << "the rig reads this input's look and view commands";
  ASSERT_TRUE(p->Initialize(v.vehicle));
  // The vehicle was created as a CarController above, so the static cast holds; it is needed to
  // reach CarControl().
  auto* car = static_cast<CarController*>(v.vehicle);
  EXPECT_EQ(car->CarControl(), input);
  EXPECT_TRUE(car->IsPlayerVehicle);
  EXPECT_TRUE(rig->IsInitialized());
  EXPECT_EQ(rig->Vehicle(), v.vehicle);
  auto* hud = dynamic_cast<Zavrin::CarStateUI*>(p->InitializeObjects[2].Get());
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->Vehicle(), v.vehicle);
}

}  // namespace
