// Free roam on foot, with the keys and the mouse: the player walks to the parked hatchback, gets in,
// gets out again, walks over to the coupe, gets in and drives it away. The camera, the controls and
// the player's car follow every step.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "game/PlayerController.h"
#include "game/SimpleCharacterController.h"
#include "player/CameraController.h"
#include "player/CarControllerInput.h"
#include "support/ShippedContent.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;
using Zavrin::CarController;
using Zavrin::PlayerController;

class FreeRoamOnFoot : public ::testing::Test {
 protected:
  FreeRoamOnFoot() {
    ctx.runtime.AddSystem(&input);
    input.SetScreenSize(800, 600);
  }
  ~FreeRoamOnFoot() override { ctx.runtime.RemoveSystem(&input); }

  void Frame() { ctx.runtime.Frame(input.FrameTime(0.02)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    input.HandleSdlEvent(e);
  }
  void Tap(SDL_Scancode code) {
    Key(code, true);
    Frame();
    Key(code, false);
    Frame();
  }
  // Holds `code` for `frames` frames of 20 ms.
  void Hold(SDL_Scancode code, int frames) {
    Key(code, true);
    Frames(frames);
    Key(code, false);
    Frame();
  }
  // One frame of mouse motion: right and down in pixels.
  void Look(int right, int down = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 400;
    e.motion.y = 300;
    e.motion.xrel = right;
    e.motion.yrel = down;
    input.HandleSdlEvent(e);
    Frame();
  }

  test::ShippedContent shipped;
  test::SceneTestContext& ctx = shipped.ctx;
  engine::InputSystem input;
};

TEST_F(FreeRoamOnFoot, WalkToACarLeaveItTakeAnotherAndDriveOff) {
  ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
  engine::Scene& scene = ctx.Scene();
  auto* hatchback = scene.Find("Parked Hatchback")->GetComponent<CarController>();
  auto* coupe = scene.Find("Parked Coupe")->GetComponent<CarController>();
  auto* character = scene.Find("Character")->GetComponent<Zavrin::SimpleCharacterController>();
  ASSERT_TRUE(hatchback && coupe && character);
  Frames(50);  // land on the pad, the cars settle
  engine::Camera* camera = character->Camera.Get();
  ASSERT_NE(camera, nullptr) << "the character made the main camera";
  EXPECT_EQ(camera->Owner().Parent(), character->CameraParent.Get());
  EXPECT_TRUE(character->CharacterController->IsGrounded());

  // A quarter turn left and up to the hatchback's side.
  Look(-900);  // 0.1 degree a pixel
  EXPECT_LT(character->Owner().Forward().x, -0.999f);
  Hold(SDL_SCANCODE_W, 40);
  EXPECT_LT(character->Owner().Position().x, -1.5f) << "walked over";
  EXPECT_GT(character->Owner().Position().x, -3.2f) << "not into the car";
  // The eyes are above the roof: look down at the door.
  Look(0, 300);
  EXPECT_FLOAT_EQ(character->CameraVerticlaAngle, 30);
  Tap(SDL_SCANCODE_F);
  PlayerController* player = PlayerController::Instance();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Car(), hatchback);
  EXPECT_TRUE(hatchback->IsPlayerVehicle);
  auto* rig = player->Owner().GetComponentInChildren<Zavrin::CameraController>(true);
  auto* keys = player->Owner().GetComponentInChildren<Zavrin::CarControllerInput>(true);
  ASSERT_TRUE(rig && keys);
  EXPECT_EQ(hatchback->CarControl(), keys);
  EXPECT_EQ(rig->Car(), hatchback);
  EXPECT_EQ(camera->Owner().Parent(), rig->CameraParentTransform.Get());
  EXPECT_FALSE(character->Owner().ActiveSelf());
  Frames(25);

  // Out again: beside the hatchback on its right, the camera back on the head.
  Tap(SDL_SCANCODE_F);
  EXPECT_FALSE(hatchback->IsPlayerVehicle);
  EXPECT_EQ(hatchback->CarControl(), nullptr);
  ASSERT_TRUE(character->Owner().ActiveSelf());
  EXPECT_EQ(camera->Owner().Parent(), character->CameraParent.Get());
  Frames(50);
  const Vector3 out = character->Owner().Position();
  EXPECT_GT(Vector3::Dot(out - hatchback->Owner().Position(), hatchback->Owner().Right()),
            hatchback->Bounds().extents.x);
  EXPECT_TRUE(character->CharacterController->IsGrounded());

  // A quarter turn right (facing along the car after leaving it) and over to the coupe.
  Look(900);
  EXPECT_GT(character->Owner().Forward().x, 0.999f);
  EXPECT_EQ(character->CameraVerticlaAngle, 0) << "level again after the car";
  Hold(SDL_SCANCODE_W, 75);
  Look(0, 300);
  Tap(SDL_SCANCODE_F);
  ASSERT_EQ(player->Car(), coupe);
  EXPECT_EQ(PlayerController::Instance(), player) << "the same player controller";
  EXPECT_EQ(coupe->CarControl(), keys);
  EXPECT_EQ(rig->Car(), coupe);
  EXPECT_EQ(camera->Owner().Parent(), rig->CameraParentTransform.Get());

  // And away.
  const Vector3 parked = coupe->Owner().Position();
  Hold(SDL_SCANCODE_W, 200);
  EXPECT_TRUE(coupe->EngineIsOn());
  EXPECT_GT(coupe->CurrentSpeed(), 5.0f);
  EXPECT_GT(Vector3::Dot(coupe->Owner().Position() - parked, coupe->Owner().Forward()), 8.0f);
  EXPECT_LT((hatchback->Owner().Position() - Vector3{-4, hatchback->Owner().Position().y, 7}).Magnitude(),
            0.5f)
      << "the hatchback stayed parked";
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << (ctx.log.Records().empty() ? "" : ctx.log.Records()[0].message);
}

}  // namespace
