// The shipped chase camera beside the race track's real barrier. The wall the player sees is 1 m
// tall; the solid boxes behind its face stand 2.5 m. A car parked with its tail to the wall puts
// the camera just beyond it, looking down over its top: the probe's line passes through the boxes'
// invisible upper part, and the camera must stay where its preset puts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/PursuitAIConfig.h"
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/EngineTypes.h"
#include "player/CameraController.h"
#include "support/SceneTestContext.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// tools/trackgen/RaceTrack.cpp: the run-off's top, the wall's height, and the right-hand wall's face
// from the first grid slot (which is 3 m left of the centre line).
constexpr float kRunoffY = -0.02f;
constexpr float kWallTop = kRunoffY + 1.0f;
constexpr float kBoxTop = kRunoffY + 2.5f;
constexpr float kBarrierFace = 6.0f + 16.0f + 0.5f - 0.3f + 3.0f;

class CameraBarrierContent : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    ASSERT_TRUE(engine::SceneBuilder::LoadFile(ctx.Scene(), store, "scenes/RaceTrack.json"));
    ctx.Step(2);
    std::vector<SceneObject*> spawns;
    ctx.Scene().FindObjectsWithTag("Respawn", spawns);
    ASSERT_FALSE(spawns.empty());
    slot = spawns[0];
    std::vector<Zavrin::CarController*> parked;
    ctx.Scene().FindObjectsOfType(parked);
    for (auto* c : parked) ctx.runtime.DestroyImmediate(&c->Owner());
    std::vector<Zavrin::CameraController*> rigs;
    ctx.Scene().FindObjectsOfType(rigs);
    for (auto* r : rigs) ctx.runtime.DestroyImmediate(&r->Owner());

    engine::Template* carTemplate = store.Load<engine::Template>("templates/cars/Hatchback.json");
    ASSERT_NE(carTemplate, nullptr);
    ctx.runtime.BeginConstruction();
    SceneObject* o =
        engine::Instantiate(*carTemplate, slot->Position() + Vector3{0, 0.05f, 0}, slot->Rotation());
    car = o->GetComponent<Zavrin::CarController>();
    ctx.runtime.EndConstruction();
    ASSERT_NE(car, nullptr);
    engine::Template* rigTemplate = store.Load<engine::Template>("templates/CameraRig.json");
    ASSERT_NE(rigTemplate, nullptr);
    rig = engine::Instantiate(*rigTemplate)->GetComponent<Zavrin::CameraController>();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(rig->Initialize(car));
  }

  // The car parked on the run-off, its tail to the right-hand wall, its root `fromFace` metres off
  // the wall's face; then time for the car to settle and the camera to swing round.
  void ParkTailToTheWall(float fromFace) {
    const Quaternion heading = slot->Rotation() * Quaternion::AngleAxis(-90, Vector3::Up());
    Vector3 at = slot->Position() + slot->Right() * (kBarrierFace - fromFace);
    at.y = kRunoffY + 0.05f;
    engine::RigidBody* body = car->RB();
    body->SetPosition(at);
    body->SetRotation(heading);
    body->SetVelocity(Vector3::Zero());
    body->SetAngularVelocity(Vector3::Zero());
    ctx.Simulate(3);
  }

  // Where the mount stands against where its preset puts it, metres.
  float PulledIn() const {
    const SceneObject* mount = rig->CameraParentTransform.Get();
    return (mount->LocalPosition() - rig->LocalCameraPos).Magnitude();
  }

  test::SceneTestContext ctx;
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  SceneObject* slot = nullptr;
  Zavrin::CarController* car = nullptr;
  Zavrin::CameraController* rig = nullptr;
};

TEST_F(CameraBarrierContent, TheCameraLooksOverTheWallInsteadOfPullingInAtTheBoxesAboveIt) {
  // Far from the wall first, to see where the preset puts the camera behind this car.
  ParkTailToTheWall(20);
  ASSERT_LT(PulledIn(), 0.05f) << "nothing between the car and the camera";
  const Vector3 origin = rig->Owner().Position();
  const Vector3 camera = rig->CameraParentTransform->Position();
  const Vector3 back = slot->Right();  // the car faces left: its tail is to the right-hand wall
  const float behind = Vector3::Dot(camera - origin, back);
  ASSERT_GT(behind, 3.0f);

  // Now with the camera 0.8 m beyond the wall's face, its line to the car through the boxes above
  // the wall.
  const float beyond = 0.8f;
  ParkTailToTheWall(behind - beyond);
  const Vector3 from = rig->Owner().Position();
  const Vector3 to = rig->CameraParentTransform->Position();
  const float atFace = from.y + (to.y - from.y) * (behind - beyond) / behind;
  ASSERT_GT(atFace, kWallTop + 0.1f) << "the camera's line crosses the face over the wall we see";
  ASSERT_LT(atFace, kBoxTop - 0.1f) << "and through the boxes";
  EXPECT_LT(PulledIn(), 0.05f) << "the camera pulled in at the invisible part of the barrier";

  // What the boxes are there for still meets them there: a pursuer's probe, and a car's body.
  engine::PhysicsWorld* world = engine::PhysicsWorld::Find(ctx.Scene());
  ASSERT_NE(world, nullptr);
  engine::RaycastHit hit;
  const Vector3 probeFrom = from + Vector3{0, 1.0f, 0};
  ASSERT_TRUE(world->Raycast(probeFrom, back, hit, behind, Zavrin::PursuitAIConfig{}.ObstacleHitMask.value,
                             engine::QueryTriggerInteraction::Ignore, car->RB()));
  ASSERT_NE(hit.collider.Get(), nullptr);
  EXPECT_EQ(hit.collider->Owner().Name().rfind("Barrier ", 0), 0u) << hit.collider->Owner().Name();
  EXPECT_TRUE(world->Settings().LayersCollide(car->Owner().Layer(), hit.collider->Owner().Layer()));
}

}  // namespace
