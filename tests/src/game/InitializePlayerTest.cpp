// The binding contract every player component follows: Initialize / Uninitialize and the start hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayerRig.h"
#include "game/GameController.h"
#include "game/InitializePlayer.h"

namespace {

using Zavrin::InitializePlayer;
using Zavrin::VehicleController;

// Notes what it was bound to and what it still saw while tearing down.
class BindingProbe : public InitializePlayer {
 public:
  // Recorded after the base call, so the teardown of an earlier vehicle, which arrives through
  // Uninitialize, stands before the new "init" entry.
  bool Initialize(VehicleController* vehicle) override {
    const bool ok = InitializePlayer::Initialize(vehicle);
    calls.push_back("init " + (ok ? Vehicle()->Owner().Name() : std::string("none")));
    return ok;
  }
  void Uninitialize() override {
    // Recorded before the base call, because afterwards Car() is already null. It shows that a
    // derived teardown can still reach the old vehicle.
    calls.push_back("uninit " + (Car() ? Car()->Owner().Name() : std::string("no car")));
    InitializePlayer::Uninitialize();
  }
  std::vector<std::string> calls;
};

class InitializePlayerTest : public test::PlayerRig {
 protected:
  // Runs after the base class constructor, so the scene context already exists.
  BindingProbe* probe = ctx.Add<BindingProbe>("probe");
};

// A plain vehicle binds too, but Car() is then null, hence "uninit no car". The refused null also
// tears down the trailer first, so a failed call leaves the component unbound and does not keep
// the earlier binding.
TEST_F(InitializePlayerTest, BindsCarsAndOtherVehiclesAndRefusesNone) {
  Zavrin::CarController* car = AddCar("car");
  ASSERT_TRUE(probe->Initialize(car));
  EXPECT_TRUE(probe->IsInitialized());
  EXPECT_EQ(probe->Vehicle(), car);
  EXPECT_EQ(probe->Car(), car);

  auto trailer = test::CreateWheeledVehicle(ctx, {10, 0, 0});
  trailer.root->SetName("trailer");
  ASSERT_TRUE(probe->Initialize(trailer.vehicle));
  EXPECT_EQ(probe->Vehicle(), trailer.vehicle);
  EXPECT_EQ(probe->Car(), nullptr);

  ctx.log.Clear();
  EXPECT_FALSE(probe->Initialize(nullptr));
  EXPECT_TRUE(ctx.log.Contains("Error initialize player: Car is null"));
  EXPECT_FALSE(probe->IsInitialized());
  EXPECT_EQ(probe->Vehicle(), nullptr);
  EXPECT_TRUE(probe->Owner().ActiveSelf()) << "a failed binding leaves the component switched on";

  EXPECT_EQ(probe->calls, (std::vector<std::string>{"init car", "uninit car", "init trailer", "uninit no car",
                                                    "init none"}));
}

TEST_F(InitializePlayerTest, RebindingTearsDownThePreviousVehicleFirst) {
  Zavrin::CarController* first = AddCar("first");
  Zavrin::CarController* second = AddCar("second", {10, 0, 0});
  // Called while nothing is bound, to switch the object off; without this the next check could not
  // show that binding switches it on. The entry it records is then cleared.
  probe->Uninitialize();
  EXPECT_FALSE(probe->Owner().ActiveSelf());
  probe->calls.clear();

  probe->Initialize(first);
  EXPECT_TRUE(probe->Owner().ActiveSelf()) << "binding switches the object on";
  probe->Initialize(second);
  probe->Uninitialize();
  EXPECT_EQ(probe->calls,
            (std::vector<std::string>{"init first", "uninit first", "init second", "uninit second"}));
  EXPECT_FALSE(probe->IsInitialized());
  EXPECT_EQ(probe->Car(), nullptr);
  EXPECT_FALSE(probe->Owner().ActiveSelf());
}

// The start hook is a fallback: it binds TargetVehicle if nothing is bound yet and switches the
// object off if there is no target either. An earlier binding wins even when a different target is
// set.
TEST_F(InitializePlayerTest, StartBindsTheTargetVehicleOnlyWhenNothingBoundItBefore) {
  struct Row {
    bool target;     // TargetVehicle set
    bool bound;      // bound to another car before its start
    bool active;     // afterwards
    const char* on;  // bound vehicle's name afterwards, or ""
  };
  const std::vector<Row> rows = {
      {true, false, true, "target"},  // binds the target
      {false, false, false, ""},      // nothing to follow: switched off
      {true, true, true, "other"},    // already bound: left alone
      {false, true, true, "other"},
  };
  Zavrin::CarController* target = AddCar("target");
  Zavrin::CarController* other = AddCar("other", {10, 0, 0});
  for (const Row& row : rows) {
    // The row's index is its distance from the first element, which works because the loop takes
    // rows by reference.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows.data()));
    ctx.runtime.BeginConstruction();
    auto* p = ctx.Add<BindingProbe>("late");
    ctx.runtime.EndConstruction();
    // The component has been constructed but not started, so a target or binding set here is in
    // place before the start hook runs in Frame().
    if (row.target) p->TargetVehicle = target;
    if (row.bound) p->Initialize(other);
    Frame();
    ASSERT_TRUE(p->IsStarted());
    EXPECT_EQ(p->Owner().ActiveSelf(), row.active);
    EXPECT_EQ(p->Vehicle() ? p->Vehicle()->Owner().Name() : std::string(), row.on);
  }
}

// The lookup must not keep an earlier miss: it gives null first and finds the controller once one
// exists.
TEST_F(InitializePlayerTest, ReachesTheGameControllerOfTheScene) {
  EXPECT_EQ(probe->GameController(), nullptr);
  auto* game = ctx.Add<Zavrin::GameController>("game");
  EXPECT_EQ(probe->GameController(), game);
}

// No Uninitialize runs in between, so the binding itself must notice that its vehicle is gone and
// give null from both getters.
TEST_F(InitializePlayerTest, DestroyedVehicleReadsAsUnbound) {
  Zavrin::CarController* car = AddCar("car");
  probe->Initialize(car);
  ctx.runtime.DestroyImmediate(&car->Owner());
  EXPECT_EQ(probe->Vehicle(), nullptr);
  EXPECT_EQ(probe->Car(), nullptr);
}

}  // namespace
