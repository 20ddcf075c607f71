// The player on foot: getting into the car ahead within reach, coming out on the driver's side with
// the camera and input handed over both ways, the look and its pitch limits, touch over mouse look,
// and what happens with no room to get out, a car driving past and a character without input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OnFootFixture.h"
#include "engine/physics/RigidBody.h"
#include "game/ParkedCarControl.h"
#include "support/EventWatcher.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Zavrin::CarController;
using Zavrin::PlayerController;

class OnFootTest : public test::OnFootFixture {
 protected:
  // A car parked at `position` with its nose towards `yaw` degrees.
  CarController* ParkCar(const std::string& name, Vector3 position, float yaw = 0) {
    CarController* car = AddCar(name, position + Vector3{0, Zavrin::ReferenceCarLayout::kRideHeight, 0});
    car->Owner().SetRotation(Quaternion::AngleAxis(yaw, Vector3::Up()));
    return car;
  }
  // Takes the character away for the next row; the camera it carries stays in the scene.
  void RemoveCharacter() {
    camera->Owner().SetParent(nullptr);
    ctx.runtime.DestroyImmediate(&character->Owner());
  }
  engine::SceneObject* AddWall(Vector3 centre, Vector3 size) {
    engine::SceneObject* wall = ctx.Create("wall");
    wall->SetPosition(centre);
    wall->AddComponent<engine::BoxCollider>()->size = size;
    return wall;
  }
  // Gets the character into `car`, standing `reach` metres from the car's left side and facing it.
  PlayerController* EnterFromTheLeft(CarController& car, float reach = 1.5f) {
    const Vector3 side = car.Owner().Right();
    const float halfWidth = car.Bounds().extents.x;
    const Vector3 feet = car.Owner().Position() - side * (halfWidth + reach);
    const float yaw = std::atan2(side.x, side.z) * engine::Mathf::Rad2Deg;
    AddCharacter({feet.x, 0, feet.z}, yaw);
    Frame();
    Tap(SDL_SCANCODE_F);
    return PlayerController::Instance();
  }
};

TEST_F(OnFootTest, EntersOnlyACarWithinReach) {
  struct Row {
    const char* what;
    float reach;  // from the eyes to the car's side
    bool enters;
  };
  const Row rows[] = {
      {"an arm's length and a half away", 1.5f, true},
      {"a step too far", 2.5f, false},
  };
  float lane = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CarController* car = ParkCar(row.what, {0, 0, lane});
    PlayerController* p = EnterFromTheLeft(*car, row.reach);
    EXPECT_EQ(car->IsPlayerVehicle, row.enters);
    EXPECT_EQ(character->Owner().ActiveSelf(), !row.enters) << "the character is hidden in the car";
    if (row.enters) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->Car(), car);
      EXPECT_TRUE(p->CanExitFromCar());
      EXPECT_EQ(car->CarControl(), CarInput(*p)) << "the keys drive the car";
      EXPECT_EQ(Rig(*p)->Car(), car) << "the camera rig follows the car";
      EXPECT_EQ(camera->Owner().Parent(), Rig(*p)->CameraParentTransform.Get());
      EXPECT_EQ(camera->Owner().LocalPosition(), Vector3::Zero());
    }
    RemoveCharacter();
    lane += 20;
  }
}

TEST_F(OnFootTest, AWallAheadIsNotACar) {
  AddCharacter({0, 0, 0});
  AddWall({0, 1, 1.5f + 0.25f}, {4, 2, 0.5f});
  Frame();
  Tap(SDL_SCANCODE_F);
  EXPECT_TRUE(character->Owner().ActiveSelf());
  EXPECT_EQ(camera->Owner().Parent(), head);
}

TEST_F(OnFootTest, LeavesOnTheDriversSideFacingAlongTheCar) {
  struct Row {
    const char* what;
    bool hasWheel;
    float wheelX;  // the steering wheel's local x
    float side;    // +1: out on the car's right, -1: on its left
  };
  const Row rows[] = {
      {"left-hand drive", true, -0.4f, -1},
      {"right-hand drive", true, 0.4f, 1},
      {"no steering wheel", false, 0, 1},
  };
  float lane = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Turned a quarter round, so right and left are not the world's x.
    CarController* car = ParkCar(row.what, {lane, 0, 0}, 90);
    if (row.hasWheel) {
      engine::SceneObject* wheel = ctx.Create("steering wheel", &car->Owner());
      wheel->SetLocalPosition({row.wheelX, 0.6f, 0.3f});
      car->SteerWheel = wheel;
    }
    PlayerController* p = EnterFromTheLeft(*car);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(car->IsPlayerVehicle);
    Tap(SDL_SCANCODE_F);  // the car input's leave key

    EXPECT_FALSE(car->IsPlayerVehicle);
    EXPECT_FALSE(CarInput(*p)->IsInitialized()) << "the keys let go of the car";
    EXPECT_NE(dynamic_cast<Zavrin::ParkedCarControl*>(car->CarControl()), nullptr) << "left parked";
    EXPECT_FALSE(Rig(*p)->IsInitialized());
    ASSERT_TRUE(character->Owner().ActiveSelf());
    EXPECT_EQ(camera->Owner().Parent(), head) << "the camera is back on the head";
    EXPECT_TRUE(camera->Owner().ActiveInHierarchy());

    // Placed beside the car, a capsule's radius clear of its bounds, then it fell to the floor.
    const engine::SceneObject& carObject = car->Owner();
    const Vector3 offset = character->Owner().Position() - carObject.Position();
    const float across = Vector3::Dot(offset, carObject.Right());
    EXPECT_NEAR(across, row.side * (kRadius + car->Bounds().extents.x), 0.02f);
    EXPECT_NEAR(Vector3::Dot(offset, carObject.Forward()), 0, 0.02f);
    EXPECT_GT(Vector3::Dot(character->Owner().Forward(), carObject.Forward()), 0.9999f);
    ctx.Simulate(1);
    EXPECT_NEAR(Feet().y, 0, 0.05f) << "standing on the floor";
    EXPECT_TRUE(character->CharacterController->IsGrounded());

    RemoveCharacter();
    lane += 20;
  }
}

// Enter and leave share the key: the press that gets the player in or out is not also read by the
// side that takes over in the same frame, whichever of them runs first.
TEST_F(OnFootTest, OnePressIsOneEnterOrOneExit) {
  struct Row {
    const char* what;
    bool playerFirst;  // the player controller made before the character
  };
  const Row rows[] = {{"character first", false}, {"player controller first", true}};
  float lane = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.playerFirst) {
      ASSERT_NE(PlayerController::GetOrCreatePlayerController(), nullptr);
    }
    CarController* car = ParkCar(row.what, {0, 0, lane});
    EnterFromTheLeft(*car);
    EXPECT_TRUE(car->IsPlayerVehicle) << "still in after the press that got in";
    Tap(SDL_SCANCODE_F);
    EXPECT_FALSE(car->IsPlayerVehicle);
    EXPECT_TRUE(character->Owner().ActiveSelf()) << "still out after the press that got out";
    // Out on the right, facing along the car: down on the floor, turn to the door, get in again.
    ctx.Simulate(1);
    character->Owner().SetRotation(Quaternion::LookRotation(-car->Owner().Right()));
    Tap(SDL_SCANCODE_F);
    EXPECT_TRUE(car->IsPlayerVehicle) << "back in";
    Tap(SDL_SCANCODE_F);
    RemoveCharacter();
    lane += 20;
  }
}

TEST_F(OnFootTest, NoRoomOnTheDriversSideLeavesThroughAnotherWay) {
  struct Row {
    const char* what;
    bool wallLeft, wallRight;
    int expected;  // -1 left, +1 right, 0 on the roof
  };
  const Row rows[] = {
      {"a wall against the driver's door", false, true, -1},
      {"walls against both doors", true, true, 0},
  };
  float lane = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CarController* car = ParkCar(row.what, {0, 0, lane});
    const float halfWidth = car->Bounds().extents.x;
    // Right-hand drive: the driver sits on the right.
    engine::SceneObject* wheel = ctx.Create("steering wheel", &car->Owner());
    wheel->SetLocalPosition({0.4f, 0.6f, 0.3f});
    car->SteerWheel = wheel;
    PlayerController* p = EnterFromTheLeft(*car, 0.6f);
    ASSERT_TRUE(car->IsPlayerVehicle);
    // Walls put up while driving, 20 cm from the doors.
    engine::SceneObject* right =
        row.wallRight ? AddWall({halfWidth + 0.45f, 1.5f, lane}, {0.5f, 3, 6}) : nullptr;
    engine::SceneObject* left =
        row.wallLeft ? AddWall({-halfWidth - 0.45f, 1.5f, lane}, {0.5f, 3, 6}) : nullptr;
    ctx.Step();
    p->ExitFromCar();

    const Vector3 position = character->Owner().Position();
    if (row.expected != 0) {
      EXPECT_NEAR(position.x, row.expected * (kRadius + halfWidth), 0.02f);
    } else {
      EXPECT_NEAR(position.x, 0, 0.02f);
      EXPECT_GT(position.y - kHeight / 2, car->Owner().TransformPoint(car->Bounds().center).y);
    }
    ctx.Simulate(1);
    // Never inside the walls nor sunk into the car.
    const float x = character->Owner().Position().x;
    if (row.wallRight) {
      EXPECT_LE(x + kRadius, halfWidth + 0.2f + 0.01f);
    }
    if (row.wallLeft) {
      EXPECT_GE(x - kRadius, -halfWidth - 0.2f - 0.01f);
    }
    EXPECT_GT(Feet().y, -0.05f);
    if (row.expected == 0) {
      EXPECT_GT(Feet().y, 0.5f) << "standing on the roof";
    }

    RemoveCharacter();
    if (right) ctx.runtime.DestroyImmediate(right);
    if (left) ctx.runtime.DestroyImmediate(left);
    lane += 20;
  }
}

TEST_F(OnFootTest, ACarDrivingPastCannotBeBoarded) {
  CarController* car = ParkCar("passing car", {0, 0, 0});
  auto* body = car->Owner().GetComponent<engine::RigidBody>();
  body->isKinematic = false;
  ctx.Step();
  body->SetVelocity({0, 0, 8});
  ctx.Step();
  ASSERT_GT(car->CurrentSpeed(), 5);
  AddCharacter({-car->Bounds().extents.x - 1.0f, 0, car->Owner().Position().z + 0.5f}, 90);
  Frame();
  Tap(SDL_SCANCODE_F);
  EXPECT_FALSE(car->IsPlayerVehicle);
  EXPECT_TRUE(character->Owner().ActiveSelf());
}

// Walking forward for two seconds (W held) into what stands in the way; every row starts with the
// feet at `startY` at the origin, facing +z.
TEST_F(OnFootTest, WalkingMeetsTheWorld) {
  enum class Scenery { Nothing, ParkedCar, Wall, Step, GentleSlope, Drop };
  struct Row {
    const char* what;
    Scenery scenery;
    bool walk;
    float startY;
  };
  const Row rows[] = {
      {"open floor", Scenery::Nothing, true, 0},
      {"a parked car across the way", Scenery::ParkedCar, true, 0},
      {"a wall", Scenery::Wall, true, 0},
      {"a 25 cm kerb", Scenery::Step, true, 0},
      {"standing on a 20 degree slope", Scenery::GentleSlope, false, 1},
      {"dropped from 1.5 m", Scenery::Drop, false, 1.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    engine::SceneObject* thing = nullptr;
    CarController* car = nullptr;
    switch (row.scenery) {
      case Scenery::ParkedCar:
        car = ParkCar("parked", {0, 0, 4}, 90);  // its side faces us
        break;
      case Scenery::Wall:
        thing = AddWall({0, 1.5f, 3.25f}, {6, 3, 0.5f});
        break;
      case Scenery::Step:
        thing = AddWall({0, 0.125f, 8}, {6, 0.25f, 10});  // from z = 3 to 13
        break;
      case Scenery::GentleSlope: {
        // Falling along +z; the character stands on it at the origin.
        thing = ctx.Create("slope");
        thing->SetRotation(Quaternion::AngleAxis(20, Vector3::Right()));
        thing->SetPosition(Vector3{0, 1, 0} - thing->Rotation() * Vector3{0, 0.1f, 0});
        thing->AddComponent<engine::BoxCollider>()->size = {6, 0.2f, 10};
        break;
      }
      default:
        break;
    }
    AddCharacter({0, row.startY, 0});
    if (row.scenery == Scenery::GentleSlope) ctx.Simulate(0.5);  // settle on it first
    const Vector3 start = character->Owner().Position();
    if (row.walk) Key(SDL_SCANCODE_W, true);
    for (int i = 0; i < 100; ++i) Frame();
    Key(SDL_SCANCODE_W, false);
    const Vector3 end = character->Owner().Position();
    const float feet = Feet().y;

    EXPECT_NEAR(end.x, start.x, 1e-3f) << "straight ahead";
    switch (row.scenery) {
      case Scenery::Nothing:
        EXPECT_GT(end.z - start.z, 9.0f) << "close to 5 m/s";
        EXPECT_LT(end.z - start.z, 10.01f);
        EXPECT_NEAR(feet, 0, 0.05f);
        break;
      case Scenery::ParkedCar:
        EXPECT_LT(end.z + kRadius, 4 - car->Bounds().extents.x + 0.05f) << "not through the car";
        EXPECT_GT(end.z, 2.5f) << "walked up to it";
        break;
      case Scenery::Wall:
        EXPECT_LT(end.z + kRadius, 3.0f + 0.05f);
        EXPECT_GT(end.z + kRadius, 2.9f);
        break;
      case Scenery::Step:
        EXPECT_GT(end.z, 6) << "over the kerb";
        EXPECT_NEAR(feet, 0.25f, 0.05f) << "on top of it";
        break;
      case Scenery::GentleSlope:
        EXPECT_LT((end - start).Magnitude(), 0.01f) << "no sliding";
        break;
      case Scenery::Drop:
        EXPECT_NEAR(feet, 0, 0.05f) << "landed";
        break;
    }
    EXPECT_TRUE(character->CharacterController->IsGrounded());
    RemoveCharacter();
    if (thing) ctx.runtime.DestroyImmediate(thing);
    if (car) ctx.runtime.DestroyImmediate(&car->Owner());
  }
}

TEST_F(OnFootTest, PitchStopsAtTheLimits) {
  struct Row {
    const char* what;
    float mouseY;  // pixels a frame, up positive
    float pitch;
  };
  const Row rows[] = {
      {"a big look up", 5000, -45},
      {"a big look down", -5000, 45},
  };
  AddCharacter({0, 0, 0});
  Frame();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Script(R"({"frame": 1, "dt": 0.02, "mouseDelta": [0, )" + std::to_string(row.mouseY) +
           R"(]}
{"frame": 2, "mouseDelta": [0, )" +
           std::to_string(row.mouseY) +
           R"(]}
{"frame": 3, "end": true})");
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FLOAT_EQ(character->CameraVerticlaAngle, row.pitch);
    const Quaternion expected = Quaternion::AngleAxis(row.pitch, Vector3::Right());
    EXPECT_NEAR(std::fabs(Quaternion::Dot(camera->Owner().LocalRotation(), expected)), 1, 1e-6f);
  }
  // Within the limits the pitch follows the look exactly, against its sign.
  Script(R"({"frame": 1, "dt": 0.02, "mouseDelta": [0, 10]}
{"frame": 2, "end": true})");
  Frame();
  const float look = characterInput->ViewInput().y;
  ASSERT_GT(look, 0);
  EXPECT_FLOAT_EQ(character->CameraVerticlaAngle, 45 - look);
}

TEST_F(OnFootTest, AFingerOnTheScreenSilencesTheMouseLook) {
  struct Row {
    const char* what;
    bool touching;
  };
  const Row rows[] = {{"mouse alone", false}, {"mouse with a finger down", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AddCharacter({0, 0, 0});
    Frame();
    const std::string touch = row.touching ? R"(, "touches": [{"id": 0, "pos": [400, 300]}])" : "";
    Script(R"({"frame": 1, "dt": 0.02, "mouseDelta": [30, 20])" + touch + R"(}
{"frame": 2, "end": true})");
    Frame();
    const engine::Vector2 view = characterInput->ViewInput();
    if (row.touching) {
      EXPECT_EQ(view.x, 0);
      EXPECT_EQ(view.y, 0);
      EXPECT_NEAR(std::fabs(Quaternion::Dot(character->Owner().Rotation(), Quaternion::Identity())), 1,
                  1e-6f);
      EXPECT_EQ(character->CameraVerticlaAngle, 0);
    } else {
      ASSERT_GT(view.x, 0);
      EXPECT_NEAR(character->Owner().EulerAngles().y, view.x, 1e-3f) << "turned by the look";
      EXPECT_FLOAT_EQ(character->CameraVerticlaAngle, -view.y);
    }
    RemoveCharacter();
  }
}

TEST_F(OnFootTest, LateSubscribersHearTheEnterRequest) {
  AddCharacter({0, 0, 0});
  Frame();
  Frame();
  test::EventWatcher<> late(characterInput->OnEntrerInCar);  // after the character's start
  Tap(SDL_SCANCODE_F);
  EXPECT_EQ(late.Count(), 1u);
  Tap(SDL_SCANCODE_G);
  EXPECT_EQ(late.Count(), 1u) << "other keys ask nothing";
}

TEST_F(OnFootTest, WithoutInputTheCharacterDoesNothing) {
  CarController* car = ParkCar("car", {0, 0, 0});
  AddCharacter({-car->Bounds().extents.x - 1.5f, 0, 0}, 90, kBodyCentre, false);
  Frame();
  EXPECT_EQ(ctx.log.Count("Input for CharacterController is null"), 1);
  Tap(SDL_SCANCODE_F);
  EXPECT_FALSE(car->IsPlayerVehicle);
  EXPECT_NE(camera->Owner().Parent(), head) << "start-up stopped before the camera";
}

}  // namespace
