// The on-foot touch controls, driven by SDL finger events through the input and event systems: the
// move and look sticks under two thumbs at once, the look stick taking over from the mouse while a
// finger is down, the on-screen enter button (late subscribers too), the knob under the thumb at any
// canvas scale, and the controls shown on phones only and hidden while the player drives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OnFootFixture.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWorld.h"
#include "support/EventWatcher.h"
#include "ui/ButtonCustom.h"
#include "ui/MobileStickUI.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using Zavrin::CarController;

// Stick values with the stick's defaults (reach 200, dead zone 30): (push - 30) / 230.
float StickValue(float push) { return (push - 30) / 230; }

class OnFootTouch : public test::OnFootFixture {
 protected:
  static constexpr Vector2 kMoveStick{150, 150};
  static constexpr Vector2 kLookStick{650, 150};
  static constexpr Vector2 kEnterButton{400, 520};

  OnFootTouch() {
    engine::Application::SetMobilePlatform(true);
    engine::UiWorld::SetScreenSize(800, 600);
  }
  ~OnFootTouch() override { engine::UiWorld::SetScreenSize(0, 0); }

  // A character at the origin facing +z with its touch controls on an 800 x 600 canvas (a canvas
  // unit a pixel): the move stick bottom left, the look stick bottom right, the enter button on top.
  void AddTouchCharacter(Vector3 feet = {}, float yaw = 0) {
    AddCharacter(feet, yaw);
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("Touch Controls", &character->Owner());
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->referenceResolution = {800, 600};
    root->AddComponent<engine::EventSystem>();
    characterInput->PfrentForUI = root;
    moveStick = Stick("Move", root, kMoveStick);
    lookStick = Stick("Look", root, kLookStick);
    engine::SceneObject* button = Box("Enter", root, kEnterButton, {120, 120});
    enterButton = button->AddComponent<Zavrin::ButtonCustom>();
    characterInput->MoveStick = moveStick;
    characterInput->ViewStick = lookStick;
    characterInput->EntrerInCarBtn = enterButton;
    ctx.runtime.EndConstruction();
  }

  engine::SceneObject* Box(const std::string& name, engine::SceneObject* parent, Vector2 centre,
                           Vector2 size) {
    engine::SceneObject* o = ctx.Create(name, parent);
    o->AddComponent<engine::RectTransform>()->SetAnchored({0, 0}, {0.5f, 0.5f}, centre, size);
    o->AddComponent<engine::Image>();
    return o;
  }
  Zavrin::MobileStickUI* Stick(const std::string& name, engine::SceneObject* parent, Vector2 centre) {
    engine::SceneObject* base = Box(name, parent, centre, {240, 240});
    auto* stick = base->AddComponent<Zavrin::MobileStickUI>();
    engine::SceneObject* knob = Box("Knob", base, {120, 120}, {80, 80});
    knob->GetComponent<engine::Image>()->raycastTarget = false;
    stick->StickIcon = knob->GetComponent<engine::Image>();
    return stick;
  }

  // SDL's own finger events (window pixels, y up).
  void Finger(Uint32 type, SDL_FingerID id, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / 800.0f;
    e.tfinger.y = 1.0f - at.y / 600.0f;
    input.HandleSdlEvent(e);
  }
  // A thumb put down on a stick and pushed `push` units along `way` over two frames; one frame more
  // for the input to read the stick (the event system may run after it in a frame).
  void Push(SDL_FingerID id, Vector2 stick, Vector2 way, float push) {
    Finger(SDL_FINGERDOWN, id, stick);
    Frame();
    Finger(SDL_FINGERMOTION, id, stick + way * (push / 2));
    Frame();
    Finger(SDL_FINGERMOTION, id, stick + way * push);
    Frame();
    Frame();
  }
  void Lift(SDL_FingerID id, Vector2 at) {
    Finger(SDL_FINGERUP, id, at);
    Frame();
    Frame();
  }
  void TapButton(SDL_FingerID id) {
    Finger(SDL_FINGERDOWN, id, kEnterButton);
    Frame();
    Lift(id, kEnterButton);
  }
  float Yaw() const { return character->Owner().EulerAngles().y; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Takes the character and its controls away for the next row; the camera stays in the scene.
  void RemoveCharacter() {
    camera->Owner().SetParent(nullptr);
    ctx.runtime.DestroyImmediate(&character->Owner());
  }

  Zavrin::MobileStickUI* moveStick = nullptr;
  Zavrin::MobileStickUI* lookStick = nullptr;
  Zavrin::ButtonCustom* enterButton = nullptr;
};

// One thumb walks, the other looks, at the same time; each stick lets go on its own.
TEST_F(OnFootTouch, TwoThumbsWalkAndLookAtOnce) {
  AddTouchCharacter();
  Frame();
  Push(1, kMoveStick, {0, 1}, 100);  // forward
  Push(2, kLookStick, {1, 0}, 130);  // turn right
  ASSERT_TRUE(moveStick->IsPressed());
  ASSERT_TRUE(lookStick->IsPressed());
  EXPECT_FLOAT_EQ(characterInput->MoveInput().x, 0);
  EXPECT_FLOAT_EQ(characterInput->MoveInput().y, StickValue(100));
  EXPECT_FLOAT_EQ(characterInput->ViewInput().x, StickValue(130) * 10) << "degrees a frame";
  EXPECT_FLOAT_EQ(characterInput->ViewInput().y, 0);

  // Both held for 20 frames, with the mouse moving too: the sticks have it.
  const float yaw = Yaw();
  const Vector3 start = character->Owner().Position();
  for (int i = 0; i < 20; ++i) {
    MouseMotion(-50, 40);
    Frame();
  }
  EXPECT_NEAR(Yaw() - yaw, 20 * StickValue(130) * 10, 1e-3f);
  const Vector3 walked = character->Owner().Position() - start;
  // Along an arc at 5 m/s times the stick: a little shorter as the crow flies.
  const float path = 20 * 0.02f * 5 * StickValue(100);
  const float flat = Vector3{walked.x, 0, walked.z}.Magnitude();
  EXPECT_GT(flat, 0.9f * path);
  EXPECT_LT(flat, path + 1e-3f);
  EXPECT_GT(walked.x, 0.05f) << "curving to the right";

  // The look thumb lifts: no more turning (the other thumb is still down), walking goes on.
  Lift(2, kLookStick + Vector2{130, 0});
  EXPECT_FALSE(lookStick->IsPressed());
  EXPECT_EQ(characterInput->ViewInput().x, 0);
  EXPECT_FLOAT_EQ(characterInput->MoveInput().y, StickValue(100));
  // The move thumb lifts: the movement axes are back (W walks at full speed).
  Lift(1, kMoveStick + Vector2{0, 100});
  EXPECT_EQ(characterInput->MoveInput().y, 0);
  Key(SDL_SCANCODE_W, true);
  Frames(30);
  EXPECT_FLOAT_EQ(characterInput->MoveInput().y, 1);
  Key(SDL_SCANCODE_W, false);
}

// What turns the view: the mouse, unless a finger is on the screen; then the look stick alone.
TEST_F(OnFootTouch, AFingerHandsTheLookToTheLookStick) {
  struct Row {
    const char* what;
    int thumbOn;  // 0: no finger, 1: on the move stick, 2: on the look stick
    float expectedX;
  };
  const float mouseX = 30 * 0.1f;  // 30 pixels at 0.1 degree a pixel
  const Row rows[] = {
      {"the mouse alone", 0, mouseX},
      {"a thumb on the move stick: the still look stick", 1, 0},
      {"a thumb on the look stick", 2, StickValue(90) * 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AddTouchCharacter();
    Frame();
    if (row.thumbOn != 0) Push(7, row.thumbOn == 1 ? kMoveStick : kLookStick, {1, 0}, 90);
    MouseMotion(30, 0);
    Frame();
    EXPECT_NEAR(characterInput->ViewInput().x, row.expectedX, 1e-5f);
    if (row.thumbOn != 0) Lift(7, (row.thumbOn == 1 ? kMoveStick : kLookStick) + Vector2{90, 0});
    RemoveCharacter();
  }
}

// The on-screen button gets the player in, as F does, and is heard by handlers added after the
// start. A thumb left on the move stick lets go with the hidden controls, so the character does not
// walk off on its own when it comes back.
TEST_F(OnFootTouch, TheEnterButtonGetsInAndTheControlsHideWhileDriving) {
  const Vector3 parked{0, Zavrin::ReferenceCarLayout::kRideHeight, 0};
  CarController* car = AddCar("car", parked);
  const float halfWidth = car->Bounds().extents.x;
  AddTouchCharacter({-halfWidth - 1.5f, 0, 0}, 90);  // facing the car's left side
  Frame();
  Frame();
  test::EventWatcher<> late(characterInput->OnEntrerInCar);
  engine::SceneObject* controls = characterInput->PfrentForUI.Get();
  ASSERT_TRUE(controls->ActiveInHierarchy());

  Finger(SDL_FINGERDOWN, 1, kMoveStick);  // a thumb resting on the move stick
  Frame();
  TapButton(2);
  EXPECT_EQ(late.Count(), 1u) << "the late handler heard the click";
  ASSERT_TRUE(car->IsPlayerVehicle) << "in the car";
  EXPECT_FALSE(controls->ActiveInHierarchy()) << "the on-foot controls hide with the character";
  EXPECT_FALSE(moveStick->IsPressed());

  Zavrin::PlayerController* player = Zavrin::PlayerController::Instance();
  ASSERT_NE(player, nullptr);
  Lift(1, kMoveStick);
  Frames(5);
  player->ExitFromCar();
  Frame();
  EXPECT_TRUE(controls->ActiveInHierarchy()) << "back on foot, the controls show again";
  EXPECT_EQ(characterInput->MoveInput().x, 0);
  EXPECT_EQ(characterInput->MoveInput().y, 0);
  // The button works again after the trip.
  character->Owner().SetRotation(
      engine::Quaternion::LookRotation(car->Owner().Position() - character->Owner().Position()));
  ctx.Simulate(0.5);
  TapButton(3);
  EXPECT_EQ(late.Count(), 2u);
  EXPECT_TRUE(car->IsPlayerVehicle) << "in again";
}

// The knob stays under the thumb whatever the canvas's scale: window pixels become canvas units.
TEST_F(OnFootTouch, TheKnobFollowsTheThumbOnAnyScreen) {
  struct Row {
    const char* what;
    Vector2 reference;  // the canvas's reference resolution on the 800 x 600 window
    float knob;         // canvas units the knob moves for 60 pixels of thumb
  };
  const Row rows[] = {
      {"a canvas unit a pixel", {800, 600}, 60},
      {"two pixels a unit", {400, 300}, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ctx.runtime.BeginConstruction();
    engine::SceneObject* root = ctx.Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->referenceResolution = row.reference;
    root->AddComponent<engine::EventSystem>();
    Zavrin::MobileStickUI* stick = Stick("Stick", root, row.reference * 0.5f);
    ctx.runtime.EndConstruction();
    Frame();
    Push(1, {400, 300}, {1, 0}, 60);
    ASSERT_TRUE(stick->IsPressed());
    EXPECT_NEAR(stick->StickImageRectTR->anchoredPosition.x, row.knob, 1e-3f);
    EXPECT_NEAR(stick->InputValue().x, StickValue(row.knob), 1e-5f);
    Lift(1, {460, 300});
    ctx.runtime.DestroyImmediate(root);
  }
}

TEST_F(OnFootTouch, TheTouchControlsShowOnPhonesOnly) {
  struct Row {
    const char* what;
    bool mobile;
  };
  const Row rows[] = {{"a phone", true}, {"a desktop", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    engine::Application::SetMobilePlatform(row.mobile);
    AddTouchCharacter();
    Frame();
    EXPECT_EQ(characterInput->PfrentForUI->ActiveSelf(), row.mobile);
    RemoveCharacter();
  }
}

}  // namespace
