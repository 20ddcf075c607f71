// Surfaces under the wheels: configurations by kind, entities per object, the terrain strip.
#include <gtest/gtest.h>

#include "bootstrap/GameTypes.h"
#include "engine/assets/Template.h"
#include "foundation/B.h"
#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"

namespace {

using Zavrin::GroundConfig;
using Zavrin::GroundDetection;
using Zavrin::GroundType;

GroundConfig Config(GroundType type, float stiffness, const char* caption = "") {
  GroundConfig c;
  c.Caption = caption;
  c.GroundType = type;
  c.WheelStiffness = stiffness;
  return c;
}

class GroundDetectionTest : public ::testing::Test {
 protected:
  GroundDetection* MakeDetection(std::vector<GroundConfig> configs,
                                 GroundType defaultType = GroundType::Asphalt) {
    ctx.runtime.BeginConstruction();
    auto* d = ctx.Add<GroundDetection>("ground detection");
    d->Configs = std::move(configs);
    d->DefaultGroundType = defaultType;
    ctx.runtime.EndConstruction();
    return d;
  }
  test::SceneTestContext ctx;
};

TEST_F(GroundDetectionTest, KindsMapToTheirConfigsAndTheRestToTheDefault) {
  MakeDetection({Config(GroundType::Asphalt, 1.0f, "first"), Config(GroundType::Sand, 0.5f),
                 Config(GroundType::Asphalt, 0.1f, "second")});
  EXPECT_EQ(ctx.log.Count("Has duplicate type configs"), 1);
  const GroundConfig* asphalt = GroundDetection::GetGroundConfig(GroundType::Asphalt);
  ASSERT_NE(asphalt, nullptr);
  EXPECT_EQ(asphalt->Caption, "first");  // the first of a kind wins
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), asphalt);
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Sand)->WheelStiffness, 0.5f);
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel), asphalt);  // no record: the default

  auto* sandObject = ctx.Create("dune");
  sandObject->AddComponent<Zavrin::ObjectGroundEntity>()->GroundType = GroundType::Gravel;
  Zavrin::IGroundEntity* entity = GroundDetection::GetGroundEntity(sandObject);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetGroundConfig({}), asphalt);  // Gravel has no record either
}

TEST_F(GroundDetectionTest, EntitiesAreLookedUpOnTheObjectOnlyAndRemembered) {
  MakeDetection({Config(GroundType::Asphalt, 1.0f)});
  auto* parent = ctx.Create("road");
  parent->AddComponent<Zavrin::ObjectGroundEntity>();
  auto* child = ctx.Create("kerb", parent);
  EXPECT_EQ(GroundDetection::GetGroundEntity(child), nullptr);  // not the parent's
  // Remembered as having none, even once it gets one.
  child->AddComponent<Zavrin::ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(child), nullptr);
  EXPECT_NE(GroundDetection::GetGroundEntity(parent), nullptr);
}

// A car dropped onto a sand floor: each wheel asks once per step it stands on the ground (it asks
// with the contact of the physics step before), and the floor is searched for its entity only once.
TEST_F(GroundDetectionTest, EachGroundedWheelCostsOneCacheLookUpPerStepAfterTheFirstContact) {
  test::AddGameSettings(ctx);
  GroundDetection* detection = test::AddGroundDetection(ctx);
  test::AddFloor(ctx)->AddComponent<Zavrin::ObjectGroundEntity>()->GroundType = GroundType::Sand;
  auto v = test::CreateWheeledVehicle(ctx, {0, test::kTestVehicleRideHeight + 0.3f, 0});
  size_t groundedBefore = 0;  // wheels on the ground after the previous step
  size_t steps = 0, fullyGroundedSteps = 0;
  for (; steps < 100; ++steps) {
    const size_t lookUps = detection->GroundLookUps();
    ctx.Step();
    EXPECT_EQ(detection->GroundLookUps() - lookUps, groundedBefore) << "step " << steps;
    if (groundedBefore == 4) ++fullyGroundedSteps;
    groundedBefore = 0;
    for (Zavrin::Wheel* w : v.wheels) groundedBefore += w->IsGrounded() ? 1 : 0;
  }
  // It fell first (no look-ups in the air) and then stood on all four for most of the 2 s.
  EXPECT_GT(fullyGroundedSteps, 60u);
  EXPECT_LT(fullyGroundedSteps, steps);
  EXPECT_EQ(detection->GroundEntitySearches(), 1u);  // the floor, at the first contact
  EXPECT_EQ(v.wheels[0]->CurrentGroundConfig()->GroundType, GroundType::Sand);
}

TEST_F(GroundDetectionTest, TerrainCellsAreReadAlongXTruncatedTowardsZero) {
  MakeDetection({Config(GroundType::Asphalt, 1.0f), Config(GroundType::Sand, 0.4f),
                 Config(GroundType::Dirt, 0.7f), Config(GroundType::Gravel, 0.8f)});
  ctx.runtime.BeginConstruction();
  auto* terrain = ctx.Add<Zavrin::TerrainGroundEntity>("terrain");
  terrain->DefaultType = GroundType::Gravel;  // not the scene's default (asphalt)
  terrain->StepX = 2;
  terrain->DominateTextures = {0, 1, 2, 1};
  terrain->GroundConfigs = {
      {"sand", 1, GroundType::Sand}, {"dirt", 2, GroundType::Dirt}, {"again", 1, GroundType::Dirt}};
  ctx.runtime.EndConstruction();
  EXPECT_TRUE(
      ctx.log.Contains("[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"));

  struct Row {
    float x;
    float stiffness;
  } rows[] = {
      {5.9f, 0.7f},   // cell 2: layer 2, dirt
      {-0.5f, 0.8f},  // truncated to cell 0: layer 0 has no mapping, the terrain's default (gravel)
      {2.5f, 0.4f},   // cell 1: layer 1, sand (the later mapping of layer 1 was refused)
      {50.0f, 0.8f},  // past the strip: the terrain's default
  };
  for (const Row& r : rows)
    EXPECT_EQ(terrain->GetGroundConfig({r.x, 0, 0})->WheelStiffness, r.stiffness) << r.x;
}

TEST_F(GroundDetectionTest, WithoutAnInstanceTheSceneSaysSoOrMakesOneFromTheTemplate) {
  EXPECT_EQ(GroundDetection::GetGroundEntity(ctx.Create("road")), nullptr);
  const GroundConfig* empty = GroundDetection::GetGroundConfig(GroundType::Sand);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->WheelStiffness, 0);
  EXPECT_EQ(ctx.log.Count("Scene without GroundDetection"), 2);

  // The template the resources settings name.
  Zavrin::RegisterGameTypes();
  engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
  auto* root = store.CreateObject("DefaultGroundDetection");
  root->AddComponent<GroundDetection>()->Configs = {Config(GroundType::Asphalt, 0.9f)};
  auto* templ = ctx.assets.Add("templates/GroundDetection.json", std::make_unique<engine::Template>());
  templ->SetRoot(root);
  auto* resources = ctx.assets.Add("ResourcesSettings", std::make_unique<Zavrin::ResourcesSettings>());
  resources->DefaultGroundDetection = templ;
  auto* settings = ctx.assets.Add("Settings", std::make_unique<Zavrin::Settings>());
  settings->ResourcesSettings = resources;

  const GroundConfig* made = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->WheelStiffness, 0.9f);
  EXPECT_TRUE(ctx.log.Contains("GroundDetection has been created"));
  EXPECT_NE(GroundDetection::Instance(), nullptr);
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), made);  // made once
  EXPECT_EQ(ctx.log.Count("GroundDetection has been created"), 1);
}

// Records added to the list after set-up move it in memory; the kinds found at set-up still answer
// with their own records (the freed block is handed to another list of other records meanwhile).
TEST_F(GroundDetectionTest, KindsStillFindTheirRecordsAfterTheListGrows) {
  GroundDetection* d =
      MakeDetection({Config(GroundType::Asphalt, 1.0f, "road"), Config(GroundType::Sand, 0.5f)});
  const GroundConfig* before = d->Configs.data();
  for (int i = 0; i < 16; ++i) d->Configs.push_back(Config(GroundType::Dirt, 0.7f, "added"));
  ASSERT_NE(d->Configs.data(), before);
  std::vector<std::vector<GroundConfig>> decoys;
  for (int i = 0; i < 4; ++i) decoys.emplace_back(2, Config(GroundType::Desert, 0.1f, "decoy"));

  const GroundConfig* sand = GroundDetection::GetGroundConfig(GroundType::Sand);
  ASSERT_NE(sand, nullptr);
  EXPECT_EQ(sand, &d->Configs[1]);
  EXPECT_EQ(sand->WheelStiffness, 0.5f);
  const GroundConfig* road = GroundDetection::GetDefaultGroundConfig();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->Caption, "road");
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel), road);
  // Kinds are those of set-up: a record added later is not looked up.
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Dirt), road);
}

TEST_F(GroundDetectionTest, ADefaultKindWithoutARecordLeavesNoDefault) {
  MakeDetection({Config(GroundType::Sand, 0.5f)}, GroundType::Asphalt);
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);
  EXPECT_EQ(GroundDetection::GetGroundConfig(GroundType::Gravel), nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

}  // namespace
