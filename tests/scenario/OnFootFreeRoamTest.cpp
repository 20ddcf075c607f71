// Free roam on foot, with the keys and the mouse: the player walks to the parked hatchback, gets in,
// gets out again (on the driver's side, the left), walks round its nose to the coupe, gets in and
// drives it away. The camera, the controls, the dashboard and the player's car follow every step.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiWorld.h"
#include "game/ParkedCarControl.h"
#include "game/PlayerController.h"
#include "game/SimpleCharacterController.h"
#include "player/CameraController.h"
#include "player/CarControllerInput.h"
#include "support/ShippedContent.h"
#include "ui/CarStateUI.h"
#include "ui/MobileStickUI.h"
#include "ui/MobileUI.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector2;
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
  // SDL's finger events on a 1280 x 720 window (the canvases' reference: a unit a pixel), y up.
  void Finger(Uint32 type, SDL_FingerID id, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / 1280.0f;
    e.tfinger.y = 1.0f - at.y / 720.0f;
    input.HandleSdlEvent(e);
  }
  void Tap(SDL_FingerID id, Vector2 at) {
    Finger(SDL_FINGERDOWN, id, at);
    Frame();
    Finger(SDL_FINGERUP, id, at);
    Frame();
  }
  // A thumb on a stick pushed `by` units: down, then over two frames.
  void Push(SDL_FingerID id, Vector2 stick, Vector2 by) {
    Finger(SDL_FINGERDOWN, id, stick);
    Frame();
    Finger(SDL_FINGERMOTION, id, stick + by * 0.5f);
    Frame();
    Finger(SDL_FINGERMOTION, id, stick + by);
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

  auto* hud = player->Owner().GetComponentInChildren<Zavrin::CarStateUI>(true);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->Car(), hatchback) << "the dashboard shows the hatchback";
  EXPECT_TRUE(hud->Owner().ActiveInHierarchy());
  EXPECT_NEAR(camera->nearClip, 1, 1e-6f) << "the chase view keeps its own near plane";
  Frames(25);

  // Out again: beside the hatchback on the driver's side, its left; the camera back on the head,
  // the dashboard gone.
  Tap(SDL_SCANCODE_F);
  EXPECT_FALSE(hatchback->IsPlayerVehicle);
  EXPECT_NE(dynamic_cast<Zavrin::ParkedCarControl*>(hatchback->CarControl()), nullptr) << "left parked";
  ASSERT_TRUE(character->Owner().ActiveSelf());
  EXPECT_EQ(camera->Owner().Parent(), character->CameraParent.Get());
  EXPECT_FLOAT_EQ(camera->nearClip, character->NearClipOnFoot);
  EXPECT_FALSE(hud->Owner().ActiveInHierarchy()) << "no dashboard on foot";
  EXPECT_FALSE(hud->IsInitialized());
  Frames(50);
  const Vector3 out = character->Owner().Position();
  EXPECT_LT(Vector3::Dot(out - hatchback->Owner().Position(), hatchback->Owner().Right()),
            -hatchback->Bounds().extents.x);
  EXPECT_TRUE(character->CharacterController->IsGrounded());

  // Facing along the car: past its nose, a quarter turn right, across to the coupe and a quarter
  // turn right again, to face the coupe's nose.
  EXPECT_EQ(character->CameraVerticlaAngle, 0) << "level again after the car";
  Hold(SDL_SCANCODE_W, 35);
  EXPECT_GT(character->Owner().Position().z, 9.5f) << "past the hatchback's nose";
  Look(900);
  EXPECT_GT(character->Owner().Forward().x, 0.999f);
  Hold(SDL_SCANCODE_W, 90);
  EXPECT_NEAR(character->Owner().Position().x, 4, 0.5f) << "in front of the coupe";
  Look(900);
  EXPECT_LT(character->Owner().Forward().z, -0.999f);
  Look(0, 300);
  Tap(SDL_SCANCODE_F);
  ASSERT_EQ(player->Car(), coupe);
  EXPECT_EQ(PlayerController::Instance(), player) << "the same player controller";
  EXPECT_EQ(coupe->CarControl(), keys);
  EXPECT_EQ(rig->Car(), coupe);
  EXPECT_EQ(camera->Owner().Parent(), rig->CameraParentTransform.Get());
  EXPECT_EQ(hud->Car(), coupe) << "the dashboard rebound to the coupe";
  EXPECT_TRUE(hud->Owner().ActiveInHierarchy());
  EXPECT_EQ(hud->WheelImages.size(), coupe->Wheels.size());

  // And away.
  const Vector3 parked = coupe->Owner().Position();
  Hold(SDL_SCANCODE_W, 200);
  EXPECT_TRUE(coupe->EngineIsOn());
  EXPECT_GT(coupe->CurrentSpeed(), 5.0f);
  EXPECT_GT(Vector3::Dot(coupe->Owner().Position() - parked, coupe->Owner().Forward()), 8.0f);
  // The dashboard reads the coupe's speed.
  Frames(10);
  ASSERT_NE(hud->CurrentSpeedText.Get(), nullptr);
  EXPECT_NEAR(std::stof(hud->CurrentSpeedText->text), coupe->SpeedInHour(), 2.0f);
  EXPECT_LT((hatchback->Owner().Position() - Vector3{-4, hatchback->Owner().Position().y, 7}).Magnitude(),
            0.5f)
      << "the hatchback stayed parked";
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << (ctx.log.Records().empty() ? "" : ctx.log.Records()[0].message);
}

// The same walk on a phone, by fingers alone: the look stick turns the player to the hatchback, the
// move stick walks there while the other thumb tips the view down at its door, "Get In" gets in and
// the driving panel's "Get Out" gets out on the driver's side.
TEST_F(FreeRoamOnFoot, OnAPhoneTheSticksAndButtonsDoItAll) {
  engine::Application::SetMobilePlatform(true);
  engine::UiWorld::SetScreenSize(1280, 720);
  input.SetScreenSize(1280, 720);
  struct Restore {
    ~Restore() {
      engine::Application::SetMobilePlatform(false);
      engine::UiWorld::SetScreenSize(0, 0);
    }
  } restore;
  // Where the templates put the controls, in canvas units from the bottom left.
  const Vector2 moveStick{190, 190}, lookStick{1280 - 190, 190}, inOut{16 + 60, 720 - 16 - 60};

  ASSERT_TRUE(shipped.Load("scenes/FreeRoam.json"));
  engine::Scene& scene = ctx.Scene();
  auto* hatchback = scene.Find("Parked Hatchback")->GetComponent<CarController>();
  auto* character = scene.Find("Character")->GetComponent<Zavrin::SimpleCharacterController>();
  ASSERT_TRUE(hatchback && character);
  Frames(50);
  engine::SceneObject* footControls = character->Input->PfrentForUI.Get();
  ASSERT_NE(footControls, nullptr);
  EXPECT_TRUE(footControls->ActiveInHierarchy()) << "the sticks show on a phone";

  // A gentle push left on the look stick until the player faces the hatchback (-x).
  Push(1, lookStick, {-40, 0});
  for (int i = 0; i < 200 && character->Owner().Forward().x > -0.998f; ++i) Frame();
  Finger(SDL_FINGERUP, 1, lookStick + Vector2{-40, 0});
  Frame();
  ASSERT_LT(character->Owner().Forward().x, -0.998f);
  // One thumb walks over while the other tips the view down.
  Push(2, moveStick, {0, 100});
  Push(3, lookStick, {0, -40});
  bool looking = true;
  for (int i = 0; i < 300 && character->Owner().Position().x > -1.8f; ++i) {
    if (looking && character->CameraVerticlaAngle >= 30) {
      Finger(SDL_FINGERUP, 3, lookStick + Vector2{0, -40});
      looking = false;
    }
    Frame();
  }
  Finger(SDL_FINGERUP, 2, moveStick + Vector2{0, 100});
  if (looking) Finger(SDL_FINGERUP, 3, lookStick + Vector2{0, -40});
  Frame();
  EXPECT_LT(character->Owner().Position().x, -1.5f) << "walked over";
  EXPECT_GT(character->Owner().Position().x, -3.2f) << "not into the car";
  EXPECT_GE(character->CameraVerticlaAngle, 30) << "looking down at the door";
  EXPECT_NEAR(character->Owner().Forward().x, -1, 0.01f) << "tipping the view did not turn it";

  Tap(4, inOut);  // "Get In"
  PlayerController* player = PlayerController::Instance();
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->Car(), hatchback);
  EXPECT_FALSE(footControls->ActiveInHierarchy());
  auto* panel = player->Owner().GetComponentInChildren<Zavrin::UI::MobileUI>(true);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->ExitFromCar.Get(), nullptr);
  Frame();
  EXPECT_TRUE(panel->Owner().ActiveInHierarchy()) << "the driving panel shows";
  EXPECT_TRUE(panel->ExitFromCar->Owner().ActiveInHierarchy()) << "with its way out";
  auto* hud = player->Owner().GetComponentInChildren<Zavrin::CarStateUI>(true);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->Car(), hatchback);
  Frames(25);

  Tap(5, inOut);  // "Get Out", in the same corner
  EXPECT_FALSE(hatchback->IsPlayerVehicle);
  ASSERT_TRUE(character->Owner().ActiveSelf());
  EXPECT_TRUE(footControls->ActiveInHierarchy()) << "the sticks are back";
  EXPECT_FALSE(panel->Owner().ActiveInHierarchy());
  EXPECT_FALSE(hud->Owner().ActiveInHierarchy());
  EXPECT_LT(
      Vector3::Dot(character->Owner().Position() - hatchback->Owner().Position(), hatchback->Owner().Right()),
      -hatchback->Bounds().extents.x)
      << "out on the driver's side";
  Frames(30);
  EXPECT_TRUE(character->CharacterController->IsGrounded());
  EXPECT_TRUE(character->Owner().ActiveSelf()) << "the tap that got out did not get back in";
  EXPECT_EQ(ctx.log.ErrorCount(), 0) << (ctx.log.Records().empty() ? "" : ctx.log.Records()[0].message);
}

}  // namespace
