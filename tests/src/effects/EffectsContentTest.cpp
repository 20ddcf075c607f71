// The shipped cars and surfaces carry their effects: ten lamps per car wired as LightObjects with
// their lit glass and emitters, the effects with their skid mark, exhaust and smoke, the dashboard
// needles, and particle templates behind the surfaces' settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "damage/GlassShardsType.h"
#include "effects/CarLighting.h"
#include "effects/CarVFX.h"
#include "effects/DashboardInsideCar.h"
#include "effects/LightObject.h"
#include "engine/assets/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "support/ShippedContent.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class EffectsContent : public test::ShippedContent, public ::testing::Test {};

TEST_F(EffectsContent, EveryCarHasTenWiredLampsItsEffectsAndNeedles) {
  test::AddFloor(ctx);
  for (const char* id :
       {"Hatchback", "Saloon", "Coupe", "HotHatch", "Pickup", "Van", "MuscleCar", "Supercar"}) {
    SCOPED_TRACE(id);
    engine::Template* t = store.Load<engine::Template>(std::string("templates/cars/") + id + ".json");
    ASSERT_NE(t, nullptr);
    engine::SceneObject* root = engine::Instantiate(*t, Vector3{0, 0.5f, 0}, Quaternion::Identity());
    ASSERT_NE(root, nullptr);
    ctx.Step(2);
    auto* lighting = root->GetComponent<Zavrin::CarLighting>();
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->Car(), root->GetComponent<Zavrin::CarController>());
    for (const auto* group : {&lighting->MainLights, &lighting->BrakeLights, &lighting->ReverseLights,
                              &lighting->LeftTurnLights, &lighting->RightTurnLights}) {
      ASSERT_EQ(group->size(), 2u);
      for (const auto& ref : *group) {
        const Zavrin::LightObject* lamp = ref.Get();
        ASSERT_NE(lamp, nullptr);
        EXPECT_NE(lamp->Renderer(), nullptr) << lamp->Owner().Name();
        EXPECT_NE(lamp->OnLightMaterial.Get(), nullptr) << lamp->Owner().Name();
        EXPECT_NE(lamp->BrokenGlassMaterial.Get(), nullptr) << lamp->Owner().Name();
        ASSERT_NE(lamp->LightGO.Get(), nullptr) << lamp->Owner().Name();
        EXPECT_FALSE(lamp->LightGO.Get()->Enabled()) << "dark at start";
      }
    }
    EXPECT_EQ(lighting->MainLights[0].Get()->LightGO.Get()->type, engine::LightType::Spot);
    lighting->SwitchMainLights();
    EXPECT_TRUE(lighting->MainLights[1].Get()->LightGO.Get()->Enabled());

    auto* vfx = root->GetComponentInChildren<Zavrin::CarVFX>();
    ASSERT_NE(vfx, nullptr);
    EXPECT_TRUE(vfx->Enabled());
    ASSERT_NE(vfx->TrailRef.Get(), nullptr);
    EXPECT_EQ(vfx->TrailRef.Get()->alignment, engine::TrailAlignment::Normal);
    EXPECT_EQ(vfx->ExhaustParticles.size(), 1u);
    EXPECT_EQ(vfx->BackFireParticles.size(), 1u);
    EXPECT_EQ(vfx->BoostParticles.size(), 1u);
    EXPECT_NE(vfx->DefaultCollisionParticles.Get(), nullptr);
    for (const auto* smoke :
         {&vfx->EngineHealth75Particles, &vfx->EngineHealth50Particles, &vfx->EngineHealth25Particles}) {
      ASSERT_NE(smoke->Get(), nullptr);
      EXPECT_FALSE(smoke->Get()->Owner().ActiveSelf());
    }
    // The pipe is behind the car, low down.
    const Vector3 pipe = root->InverseTransformPoint(vfx->ExhaustParticles[0].Get()->Owner().Position());
    EXPECT_LT(pipe.z, -1.5f);
    EXPECT_LT(pipe.y, 0.6f);

    auto* dash = root->GetComponentInChildren<Zavrin::DashboardInsideCar>();
    ASSERT_NE(dash, nullptr);
    EXPECT_NE(dash->SpeedArrow.Get(), nullptr);
    EXPECT_NE(dash->RPMArrow.Get(), nullptr);
    // Settling onto the floor: the needle just off its rest.
    EXPECT_NEAR(dash->SpeedArrow.Get()->LocalEulerAngles().z, dash->MinSpeedAngle, 2.0f);
    ctx.runtime.DestroyImmediate(root);
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

// The shipped car's engine part drives its smoke: none while whole, the light smoke below 75 %, the
// heavy one below half with the black one added below a quarter, and none again once repaired. Its
// lamps are glass: a lit headlight broken goes dark and shows its cracked lens; mended with the
// lights on, it shines again.
TEST_F(EffectsContent, EngineSmokeFollowsTheEnginePartAndABrokenLampGoesDark) {
  test::AddFloor(ctx);
  engine::Template* t = store.Load<engine::Template>("templates/cars/Hatchback.json");
  ASSERT_NE(t, nullptr);
  engine::SceneObject* root = engine::Instantiate(*t, Vector3{0, 0.5f, 0}, Quaternion::Identity());
  ASSERT_NE(root, nullptr);
  ctx.Step(2);
  auto* car = root->GetComponent<Zavrin::CarController>();
  Zavrin::DamageableObject* engineDO = car->EngineDamageableObject.Get();
  ASSERT_NE(engineDO, nullptr);
  EXPECT_EQ(engineDO->Owner().Name(), "Engine");
  auto* vfx = root->GetComponentInChildren<Zavrin::CarVFX>();
  ASSERT_NE(vfx, nullptr);
  const auto smoking = [&] {
    std::string s;
    for (const auto* p :
         {&vfx->EngineHealth75Particles, &vfx->EngineHealth50Particles, &vfx->EngineHealth25Particles})
      s += p->Get()->Owner().ActiveSelf() ? '1' : '0';
    return s;
  };
  const float full = engineDO->InitHealth();
  ASSERT_GT(full, 0);
  const struct {
    float healthLeft;  // share of the engine's health after the hit
    const char* smoke;
  } steps[] = {{0.9f, "000"}, {0.7f, "100"}, {0.4f, "010"}, {0.2f, "011"}};
  for (const auto& step : steps) {
    engineDO->SetDamage(engineDO->Health - full * step.healthLeft);
    EXPECT_EQ(smoking(), step.smoke) << step.healthLeft;
  }
  engineDO->RestoreObject();
  EXPECT_EQ(smoking(), "000") << "repaired";

  auto* lighting = root->GetComponent<Zavrin::CarLighting>();
  ASSERT_NE(lighting, nullptr);
  lighting->SwitchMainLights();
  Zavrin::LightObject* lamp = lighting->MainLights[0].Get();
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(lamp->LightGO.Get()->Enabled());
  EXPECT_EQ(lamp->SoundShardsType, Zavrin::GlassShardsType::Easy);
  lamp->SetDamage(lamp->Health + 1);
  ASSERT_TRUE(lamp->IsDead());
  EXPECT_FALSE(lamp->LightGO.Get()->Enabled()) << "a broken lamp is dark";
  EXPECT_EQ(lamp->Renderer()->MaterialFor(0), lamp->BrokenGlassMaterial.Get());
  lamp->RestoreObject();
  EXPECT_TRUE(lamp->LightGO.Get()->Enabled()) << "mended with the lights on";
  EXPECT_NE(lamp->Renderer()->MaterialFor(0), lamp->BrokenGlassMaterial.Get());
  ctx.runtime.DestroyImmediate(root);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(EffectsContent, SurfacesThrowUpWhatTheirParticleTemplatesHold) {
  ASSERT_TRUE(Load("scenes/FreeRoam.json"));
  ctx.Step();
  const auto* detection = ctx.runtime.FindObjectOfType<Zavrin::GroundDetection>();
  ASSERT_NE(detection, nullptr);
  int withParticles = 0;
  for (const Zavrin::GroundConfig& c : detection->Configs) {
    SCOPED_TRACE(c.Caption);
    for (const engine::Template* t : {c.IdleParticles.Get(), c.SlipParticles.Get()}) {
      if (!t) continue;
      ++withParticles;
      ASSERT_NE(t->Root(), nullptr);
      const auto* ps = t->Root()->GetComponent<engine::ParticleSystem>();
      ASSERT_NE(ps, nullptr);
      EXPECT_FALSE(ps->playOnStart);  // emitted from the wheels only
      EXPECT_GT(ps->startLifetime, 0);
    }
    if (c.GroundType == Zavrin::GroundType::Asphalt) {
      EXPECT_EQ(c.IdleParticles.Get(), nullptr);  // a rolling tyre on asphalt throws nothing
      EXPECT_NE(c.SlipParticles.Get(), nullptr);
      EXPECT_TRUE(c.TemperatureDependent);
    }
    if (c.GroundType == Zavrin::GroundType::Sand) {
      EXPECT_NE(c.IdleParticles.Get(), nullptr);
      EXPECT_TRUE(c.SpeedDependent);
    }
  }
  EXPECT_EQ(withParticles, 11);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace

namespace {

// A shipped car driven onto sand with the shipped surfaces: the wheels throw the sand's spray, more
// the faster the car goes, and nothing of the asphalt's tyre smoke while they grip.
TEST_F(EffectsContent, DrivingOnSandThrowsSandUp) {
  ASSERT_TRUE(Load("scenes/FreeRoam.json"));
  engine::HeadlessRenderer renderer{640, 360};
  ctx.runtime.AddSystem(&renderer);
  ctx.runtime.BeginConstruction();
  engine::SceneObject* sand = ctx.Create("sand");  // far above the world, out of its way
  sand->SetPosition({0, 299.5f, 0});
  sand->AddComponent<engine::BoxCollider>()->size = {300, 1, 300};
  sand->AddComponent<Zavrin::ObjectGroundEntity>()->GroundType = Zavrin::GroundType::Sand;
  ctx.runtime.EndConstruction();
  engine::Template* t = store.Load<engine::Template>("templates/cars/Pickup.json");
  ASSERT_NE(t, nullptr);
  engine::SceneObject* root = engine::Instantiate(*t, Vector3{0, 300.6f, -60}, Quaternion::Identity());
  // A camera behind the car, looking at it (free roam brings none: the player's character does).
  ctx.runtime.BeginConstruction();
  engine::Camera* camera = ctx.Create("camera")->AddComponent<engine::Camera>();
  ctx.runtime.EndConstruction();
  camera->Owner().SetPositionAndRotation({0, 306, -75}, Quaternion::LookRotation(Vector3{0, -4, 12}));
  auto* car = root->GetComponent<Zavrin::CarController>();
  auto* driver = root->AddComponent<test::ScriptedCarControl>();
  car->SetCarControl(driver);
  driver->acceleration = 1;
  ctx.Simulate(4);

  auto* vfx = root->GetComponentInChildren<Zavrin::CarVFX>();
  ASSERT_NE(vfx, nullptr);
  engine::SceneObject* spray = vfx->ParentForEffects()->FindChild("SandSpray");
  ASSERT_NE(spray, nullptr) << "no sand spray was made";
  EXPECT_EQ(vfx->ParentForEffects()->FindChild("TyreSmoke"), nullptr);
  const auto* particles = spray->GetComponent<engine::ParticleSystem>();
  EXPECT_GT(particles->ParticleCount(), 20);
  EXPECT_GT(car->CurrentSpeed(), 5);
  ctx.runtime.RemoveSystem(&renderer);
}

}  // namespace
