#pragma once
// The player on foot beside parked cars: a character (capsule mover, head, input, controller), the
// main camera, and a player template with car input and a camera rig, on a flat floor.
#include <string>

#include "PlayerRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "game/CharacterInput.h"
#include "game/SimpleCharacterController.h"
#include "player/CameraController.h"
#include "support/VehicleFixture.h"

namespace test {

class OnFootFixture : public PlayerRig {
 protected:
  static constexpr float kRadius = 0.3f;
  static constexpr float kHeight = 1.8f;
  // The reference car's body box is centred this high above the floor.
  static constexpr float kBodyCentre =
      Zavrin::ReferenceCarLayout::kRideHeight + Zavrin::ReferenceCarLayout::kShellLift;

  OnFootFixture() {
    AddFloor(ctx);
    AddGroundDetection(ctx);
    AddRigTemplate();
    engine::SceneObject* cameraObject = ctx.Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    camera = cameraObject->AddComponent<engine::Camera>();
  }

  // The desktop template: input and a camera rig with its mount, like the shipped one.
  void AddRigTemplate() {
    engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
    engine::SceneObject* root = store.CreateObject("Player");
    auto* controller = root->AddComponent<Zavrin::PlayerController>();
    auto* input = store.CreateObject("Input", root)->AddComponent<Zavrin::CarControllerInput>();
    engine::SceneObject* rigObject = store.CreateObject("Rig", root);
    auto* rig = rigObject->AddComponent<Zavrin::CameraController>();
    rig->CameraParentTransform = store.CreateObject("Mount", rigObject);
    rig->UserControl = input;
    controller->InitializeObjects.emplace_back(input);
    controller->InitializeObjects.emplace_back(rig);
    auto t = std::make_unique<engine::Template>();
    t->SetRoot(root);
    resourcesSettings->PlayerControllerPrefab = ctx.assets.Add("templates/Player.json", std::move(t));
  }

  // A character standing with its feet at `feet`, facing `yaw` degrees; its eyes at `eye` above
  // the feet.
  Zavrin::SimpleCharacterController* AddCharacter(engine::Vector3 feet, float yaw = 0,
                                                  float eye = kBodyCentre, bool withInput = true) {
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o = ctx.Create("Walker");
    o->SetPositionAndRotation(feet + engine::Vector3{0, kHeight / 2, 0},
                              engine::Quaternion::AngleAxis(yaw, engine::Vector3::Up()));
    auto* mover = o->AddComponent<engine::CharacterController>();
    mover->radius = kRadius;
    mover->height = kHeight;
    head = ctx.Create("Head", o);
    head->SetLocalPosition({0, eye - kHeight / 2, 0});
    if (withInput) characterInput = o->AddComponent<Zavrin::CharacterInput>();
    character = o->AddComponent<Zavrin::SimpleCharacterController>();
    character->Input = characterInput;
    character->CameraParent = head;
    ctx.runtime.EndConstruction();
    return character;
  }

  // The feet of the character: the bottom of its capsule.
  engine::Vector3 Feet() const { return character->Owner().Position() - engine::Vector3{0, kHeight / 2, 0}; }
  Zavrin::CameraController* Rig(Zavrin::PlayerController& p) {
    return p.Owner().GetComponentInChildren<Zavrin::CameraController>(true);
  }
  Zavrin::CarControllerInput* CarInput(Zavrin::PlayerController& p) {
    return p.Owner().GetComponentInChildren<Zavrin::CarControllerInput>(true);
  }

  engine::Camera* camera = nullptr;
  engine::SceneObject* head = nullptr;
  Zavrin::CharacterInput* characterInput = nullptr;
  Zavrin::SimpleCharacterController* character = nullptr;
};

}  // namespace test
