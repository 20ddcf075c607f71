// Settings access, the singleton base and the shared helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/LayerTable.h"
#include "engine/platform/EngineTypes.h"
#include "foundation/ActionExtentions.h"
#include "foundation/B.h"
#include "foundation/MaskExtentions.h"
#include "foundation/MathExtentions.h"
#include "foundation/OtherExtentions.h"
#include "foundation/Singleton.h"
#include "foundation/TransformExtensions.h"
#include "foundation/VectorExtentions.h"
#include "support/SceneTestContext.h"

namespace {

using Zavrin::MathExtentions;

// Both bounds belong to the range, so one turn is max - min + 1 steps. In 0..7 that is 8: 17 drops
// by 8 twice to 1, and -9 rises by 8 twice to 7.
TEST(MathExtentionsTest, RepeatWrapsIntoTheClosedRange) {
  struct Row {
    int value, min, max, expected;
  } rows[] = {
      {-1, 0, 7, 7},  // one below wraps to the top
      {8, 0, 7, 0},   // one above wraps to the bottom
      {17, 0, 7, 1},  // several turns
      {3, 0, 7, 3},   // inside stays
      {-9, 0, 7, 7},  // several turns below
      {5, 2, 2, 2},   // a one-element range
      {4, 3, 1, 3},   // an empty range gives its minimum instead of looping for ever
  };
  for (const Row& r : rows) EXPECT_EQ(MathExtentions::Repeat(r.value, r.min, r.max), r.expected) << r.value;
}

TEST(MathExtentionsTest, ClampAndToInt) {
  EXPECT_EQ(MathExtentions::Clamp(5, 10, 0), 10);  // crossed bounds: the minimum wins
  // Called with a value alone, Clamp uses the range 0 to 1.
  EXPECT_EQ(MathExtentions::Clamp(-0.5f), 0);
  EXPECT_EQ(MathExtentions::Clamp(1.5f), 1);
  // AbsClamp drops the sign before it limits the value, so -0.25 keeps its size as 0.25, while -3
  // becomes 3 and is then cut to 1.
  EXPECT_EQ(MathExtentions::AbsClamp(-0.25f), 0.25f);
  EXPECT_EQ(MathExtentions::AbsClamp(-3), 1);
  struct Row {
    float value;
    int expected;
  } rows[] = {
      {2.5f, 2},
      {3.5f, 4},
      {-2.5f, -2},
      {2.6f, 3},
      {-2.6f, -3},  // halves to even
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min()},
      {std::nanf(""), std::numeric_limits<int>::min()},
      {3e9f, std::numeric_limits<int>::min()},  // out of range
  };
  // Ties go to the even neighbour, so 2.5 and 3.5 land on 2 and 4. Infinity, NaN and 3e9, which is
  // above the largest int of 2147483647, must all give the smallest int; a bare C++ cast of such
  // values is undefined.
  for (const Row& r : rows) EXPECT_EQ(MathExtentions::ToInt(r.value), r.expected) << r.value;
}

TEST(MaskExtentionsTest, LayerNumbersWrapAt32) {
  // Only bit 1 is set. Layer 33 wraps to 33 - 32 = 1 and so matches, and further down -1 wraps to
  // 31, the top bit.
  const engine::LayerMask mask{0b10u};
  EXPECT_TRUE(Zavrin::MaskExtentions::LayerInMask(mask, 1));
  EXPECT_TRUE(Zavrin::MaskExtentions::LayerInMask(mask, 33));
  EXPECT_FALSE(Zavrin::MaskExtentions::LayerInMask(mask, 0));
  EXPECT_TRUE(Zavrin::MaskExtentions::LayerInMask(engine::LayerMask{1u << 31}, -1));
  // Height is the y component; x and z pass through unchanged.
  EXPECT_EQ(Zavrin::VectorExtentions::ZeroHeight({1, 2, 3}), (engine::Vector3{1, 0, 3}));
}

TEST(ActionExtentionsTest, SafeInvokePassesArgumentsInSubscriptionOrder) {
  engine::Event<int, std::string> action;
  Zavrin::ActionExtentions::SafeInvoke(action, 1, std::string("nobody"));  // empty: nothing happens
  std::vector<std::string> seen;
  action.Add([&](int n, std::string s) { seen.push_back("a" + std::to_string(n) + s); });
  action.Add([&](int n, std::string s) { seen.push_back("b" + std::to_string(n) + s); });
  Zavrin::ActionExtentions::SafeInvoke(action, 2, std::string("x"));
  // Each handler puts its own letter in front, so the list shows both that the arguments arrived
  // and that the handler added first ran first.
  EXPECT_EQ(seen, (std::vector<std::string>{"a2x", "b2x"}));
  engine::Event<> bare;
  int hits = 0;
  bare.Add([&] { ++hits; });
  Zavrin::ActionExtentions::SafeInvoke(bare);
  EXPECT_EQ(hits, 1);
}

struct Marker : engine::Component {};

TEST(TransformExtensionsTest, AncestorsAndTopmostComponent) {
  test::SceneTestContext ctx;
  auto* root = ctx.Create("root");
  auto* mid = ctx.Create("mid", root);
  auto* leaf = ctx.Create("leaf", mid);
  // Only the root's marker is kept for comparison. The one on mid is nearer to the leaf, so a
  // search that stopped at the first match would fail the test.
  auto* top = root->AddComponent<Marker>();
  mid->AddComponent<Marker>();
  leaf->AddComponent<Marker>();

  using Zavrin::TransformExtensions;
  EXPECT_TRUE(TransformExtensions::CheckParent(*leaf, root));
  // An object does not count as its own ancestor, and a null ancestor gives false even for the
  // root, which has no parent.
  EXPECT_FALSE(TransformExtensions::CheckParent(*leaf, leaf));
  EXPECT_FALSE(TransformExtensions::CheckParent(*root, leaf));
  EXPECT_FALSE(TransformExtensions::CheckParent(*root, nullptr));
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*leaf), top);
  // The root carries a Marker itself, but the search looks only at ancestors, so starting there
  // finds nothing.
  EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(*root), nullptr);

  // A local type with just this getter and setter is enough for SetAnchoredY, which has to keep x
  // at 3 while y goes from 4 to 9.
  struct Rect {
    engine::Vector2 p{3, 4};
    engine::Vector2 AnchoredPosition() const { return p; }
    void SetAnchoredPosition(engine::Vector2 v) { p = v; }
  } rect;
  TransformExtensions::SetAnchoredY(rect, 9);
  EXPECT_EQ(rect.p, (engine::Vector2{3, 9}));

  // Given a component, SetActive switches the object that owns it. Here that is the root, so the
  // leaf two levels down becomes inactive in the hierarchy.
  Zavrin::OtherExtentions::SetActive(*top, false);
  EXPECT_FALSE(leaf->ActiveInHierarchy());
}

TEST(SettingsTest, LoadedByNameCachedAndRetriedWhileMissing) {
  test::SceneTestContext ctx;
  EXPECT_EQ(Zavrin::B::Settings(), nullptr);
  EXPECT_EQ(Zavrin::B::GameSettings(), nullptr);
  EXPECT_EQ(ctx.log.Count("Settings asset \"Settings\" not found"), 1);  // said once while missing

  auto* game = ctx.assets.Add("GameSettings", std::make_unique<Zavrin::GameSettings>());
  auto* settings = ctx.assets.Add("Settings", std::make_unique<Zavrin::Settings>());
  settings->GameSettings = game;
  // The earlier failed lookup must not be remembered, or assets that arrive late would stay
  // invisible.
  EXPECT_EQ(Zavrin::B::Settings(), settings);  // found on the next access
  EXPECT_EQ(Zavrin::B::GameSettings(), game);
  // Settings is present here, but its resources entry was not filled in, so the accessor gives
  // null.
  EXPECT_EQ(Zavrin::B::ResourcesSettings(), nullptr);
  EXPECT_EQ(game->EnumMeasurementSystem, Zavrin::MeasurementSystem::KM);

  // The store owned the asset, so a cached pointer must not be handed out after the removal.
  ctx.assets.Remove("Settings");  // an unloaded asset is looked up again
  EXPECT_EQ(Zavrin::B::Settings(), nullptr);
}

TEST(SettingsTest, TheGameSettingsComeFromTheAssetsFolder) {
  test::SceneTestContext ctx;
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  engine::FileAssetStore store(std::string(ZAVRIN_SOURCE_DIR) + "/assets");
  // The accessors take no store argument, so the folder's store has to be in place before the
  // first of them is called. Being declared last, the scope also ends before the store and the
  // context are destroyed.
  engine::ScopedAssetStore scope(store);
  Zavrin::Settings* settings = Zavrin::B::Settings();
  ASSERT_NE(settings, nullptr);
  Zavrin::GameSettings* game = Zavrin::B::GameSettings();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->EnumMeasurementSystem, Zavrin::MeasurementSystem::KM);
  // The expected layer is looked up by name, so the asset and the layer table have to agree
  // whatever the number is.
  EXPECT_EQ(game->LayerForAiDetection.value, engine::LayerTable::Global().NameToLayer("AiDetection"));
  EXPECT_NE(Zavrin::B::ResourcesSettings(), nullptr);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

class Registry : public Zavrin::Singleton<Registry> {
 public:
  // Counts the runs of the hook, which lets the test tell a registered instance (1) from a
  // rejected duplicate (0).
  void AwakeSingleton() override { ++awakened; }
  int awakened = 0;
};
struct Sidekick : engine::Component {};

TEST(SingletonTest, FirstRegistersDuplicatesLoseTheirComponentAndDestroyedTestsEmpty) {
  test::SceneTestContext ctx;
  EXPECT_EQ(Registry::Instance(), nullptr);
  auto* first = ctx.Add<Registry>("first");
  EXPECT_EQ(Registry::Instance(), first);
  EXPECT_EQ(first->awakened, 1);

  auto* dupObject = ctx.Create("duplicate");
  dupObject->AddComponent<Sidekick>();
  auto* dup = dupObject->AddComponent<Registry>();
  EXPECT_EQ(dup->awakened, 0);
  // The duplicate is looked for only after a step, by which time its component has been removed.
  ctx.Step();
  EXPECT_EQ(dupObject->GetComponent<Registry>(), nullptr);
  EXPECT_NE(dupObject->GetComponent<Sidekick>(), nullptr);  // the object and its other parts stay
  EXPECT_EQ(Registry::Instance(), first);

  ctx.runtime.Destroy(&first->Owner());
  ctx.Step();
  EXPECT_EQ(Registry::Instance(), nullptr);
  // With the first instance destroyed the place is free again, so this one registers instead of
  // being treated as a duplicate.
  auto* next = ctx.Add<Registry>("next");
  EXPECT_EQ(Registry::Instance(), next);
}

TEST(SingletonTest, SurvivesSceneLoadsWhenAsked) {
  test::SceneTestContext ctx;
  // The base is parameterised by the derived class, so Keeper has an instance of its own, separate
  // from Registry's.
  struct Keeper : Zavrin::Singleton<Keeper> {};
  // Outside a construction block a component wakes as soon as it is added, as the test above
  // shows. The block holds that back until the flag is set.
  ctx.runtime.BeginConstruction();
  auto* k = ctx.Add<Keeper>("keeper");
  k->dontDestroyOnLoad = true;
  ctx.runtime.EndConstruction();
  EXPECT_EQ(&k->Owner().GetScene(), &ctx.runtime.PersistentScene());
  // The keeper was created in this scene and would go down with it had it not been moved to the
  // persistent one.
  ctx.runtime.UnloadScene(ctx.runtime.ActiveScene());
  EXPECT_EQ(Keeper::Instance(), k);
}

}  // namespace
