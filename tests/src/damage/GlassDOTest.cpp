// Windows: broken glass (or none) when they die, shards and the shattering sound, and the glass back
// on restore.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "damage/GlassDO.h"
#include "damage/IGlassShardsSound.h"
#include "engine/render/ParticleSystem.h"
#include "support/EventWatcher.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;
using Zavrin::GlassDO;
using Zavrin::GlassShardsType;

// Stands in for the car's sound component: keeps what it was asked to play.
class ShardsSound : public engine::Component, public Zavrin::IGlassShardsSound {
 public:
  // Each request is appended, so the size of the list shows a repeated sound as well as a missing
  // one.
  void PlayGlassShards(GlassShardsType shardsType, Vector3 position) override {
    played.push_back({shardsType, position});
  }
  struct Played {
    GlassShardsType type;
    Vector3 position;
  };
  std::vector<Played> played;
};

class GlassDOTest : public ::testing::Test {
 protected:
  // The asset store takes ownership of the materials, and the fixture keeps plain pointers to
  // them. Three separate objects let the tests tell by identity which material sits in which slot.
  GlassDOTest() {
    test::AddGameSettings(ctx);
    paint = ctx.assets.Add("materials/paint", std::make_unique<engine::Material>());
    glass = ctx.assets.Add("materials/glass", std::make_unique<engine::Material>());
    broken = ctx.assets.Add("materials/broken glass", std::make_unique<engine::Material>());
  }

  // A window with the paint in slot 0 and the glass in slot 1, on a car (with its sound below the
  // root, where the game has it) or standing alone.
  GlassDO* MakeWindow(bool onCar, bool withBrokenMaterial) {
    // Has to run while the scene is still under construction, because the window picks up its
    // glass material and the car's sound when it initialises. On a car it therefore runs inside
    // the vehicle's setup callback, and alone between BeginConstruction and EndConstruction.
    auto build = [&](engine::SceneObject* parent) {
      engine::SceneObject* o = ctx.Create("windscreen", parent);
      o->SetLocalPosition({0, 1, 0.8f});
      o->AddComponent<engine::MeshFilter>();
      renderer = o->AddComponent<engine::MeshRenderer>();
      renderer->materials = {paint, glass};
      shards = ctx.Add<engine::ParticleSystem>("shards", o);
      window = o->AddComponent<GlassDO>();
      window->GlassMaterialIndex = 1;
      window->SoundShardsType = GlassShardsType::Medium;
      window->ShardsParticles = shards;
      if (withBrokenMaterial) window->BrokenGlassMaterial = broken;
    };
    if (onCar) {
      test::CreateWheeledVehicle<Zavrin::CarController>(ctx, {0, 5, 0}, engine::Quaternion::Identity(),
                                                        [&](Zavrin::CarController& car) {
                                                          // The sound sits on a sibling of the window and is
                                                          // never assigned to it, so the window has to find it
                                                          // through the car.
                                                          sound = ctx.Add<ShardsSound>("sound", &car.Owner());
                                                          build(&car.Owner());
                                                        });
    } else {
      ctx.runtime.BeginConstruction();
      build(nullptr);
      ctx.runtime.EndConstruction();
    }
    return window;
  }

  test::SceneTestContext ctx;
  engine::Material* paint = nullptr;
  engine::Material* glass = nullptr;
  engine::Material* broken = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  engine::ParticleSystem* shards = nullptr;
  ShardsSound* sound = nullptr;
  GlassDO* window = nullptr;
};

TEST_F(GlassDOTest, BreaksAndIsPutBack) {
  struct Case {
    const char* name;
    bool onCar;
    bool withBrokenMaterial;
  };
  const Case cases[] = {
      {"on a car, with broken glass", true, true},
      {"on a car, without broken glass: hidden", true, false},
      {"alone: silent, but it still breaks", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // MakeWindow sets this only for a car. Without the reset, the standalone case would compare
    // against the sound of a car that was already destroyed.
    sound = nullptr;
    MakeWindow(c.onCar, c.withBrokenMaterial);
    EXPECT_EQ(window->DefaultGlassMaterial(), glass);
    EXPECT_EQ(window->VehicleSFX(), sound);
    EXPECT_FALSE(shards->Owner().ActiveSelf());  // no shards while whole

    // The window starts with 100 health, so this hit leaves it at -50.
    window->SetDamage(150);
    ASSERT_TRUE(window->IsDead());
    // With a broken material the renderer stays on and slot 1 is swapped. Without one the whole
    // renderer is switched off and its materials stay as they were.
    EXPECT_EQ(renderer->Enabled(), c.withBrokenMaterial);
    const std::vector<engine::Ref<engine::Material>> brokenLook = {paint,
                                                                   c.withBrokenMaterial ? broken : glass};
    EXPECT_EQ(renderer->materials, brokenLook);  // the paint beside the glass is left as it was
    EXPECT_TRUE(shards->Owner().ActiveSelf());
    EXPECT_TRUE(shards->IsPlaying());
    if (c.onCar) {
      ASSERT_EQ(sound->played.size(), 1u);
      EXPECT_EQ(sound->played[0].type, GlassShardsType::Medium);
      EXPECT_EQ(sound->played[0].position, window->Owner().Position());
    }

    {
      // The watcher starts after the fatal hit, so it counts only what the restores report.
      test::EventWatcher<float> health(window->OnChangeHealthAction);
      window->RestoreObject();
      EXPECT_TRUE(renderer->Enabled());
      const std::vector<engine::Ref<engine::Material>> whole = {paint, glass};
      EXPECT_EQ(renderer->materials, whole);
      EXPECT_FALSE(shards->Owner().ActiveSelf());
      ASSERT_EQ(health.Count(), 1u);
      // The restore climbs from -50 back to 100, a change of 150.
      EXPECT_EQ(std::get<0>(health.Last()), 150);
      if (c.onCar) {
        // The count is still the one from the break: putting the glass back plays no sound.
        EXPECT_EQ(sound->played.size(), 1u);
      }

      // Restoring a whole window again shows nothing new and says nothing.
      window->RestoreObject();
      // The second restore finds full health and raises no event, so the count stays at 1.
      EXPECT_EQ(health.Count(), 1u);
      EXPECT_EQ(renderer->materials, whole);
      EXPECT_TRUE(renderer->Enabled());
    }
    // Takes away the whole car, or the lone window, which is its own root, so the next case starts
    // without leftovers from this one.
    ctx.runtime.DestroyImmediate(&window->Owner().Root());
  }
}

// With a single material the only valid slot is 0, so index 2 points past the end. Breaking and
// restoring must then neither write to that slot nor put the broken glass into slot 0.
TEST_F(GlassDOTest, AGlassSlotThatIsNotThereIsReportedAndLeftAlone) {
  ctx.runtime.BeginConstruction();
  engine::SceneObject* o = ctx.Create("side window");
  o->AddComponent<engine::MeshFilter>();
  renderer = o->AddComponent<engine::MeshRenderer>();
  renderer->materials = {glass};
  window = o->AddComponent<GlassDO>();
  window->GlassMaterialIndex = 2;
  window->BrokenGlassMaterial = broken;
  ctx.runtime.EndConstruction();
  // The report is already there once construction ends, before any damage is dealt.
  EXPECT_TRUE(ctx.log.Contains("[side window] GlassMaterialIndex 2"));
  window->SetDamage(100);
  window->RestoreObject();
  const std::vector<engine::Ref<engine::Material>> whole = {glass};
  EXPECT_EQ(renderer->materials, whole);
  // The bad slot affects only the look: health still drops from 100 to 0 and comes back to 100.
  EXPECT_EQ(window->Health, 100);
}

}  // namespace
