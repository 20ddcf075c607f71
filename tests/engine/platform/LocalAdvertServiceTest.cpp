// The advertising service that runs without a network: adverts are the game's own panel, answered a
// frame later, shown over scene changes, closed by the player after a short delay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/platform/EngineTypes.h"
#include "engine/platform/LocalAdvertService.h"
#include "engine/ui/Button.h"
#include "support/SceneTestContext.h"

namespace {

// Builds a small advert template, points a local advert service at it and records what the loader
// and the adverts report. A test calls Load or Show, then steps a frame of 0.02 s, because answers
// and panels arrive on a later frame and not inside the call. Loaded adverts collect in one list
// and every watched callback adds a line to another, so comparing that list checks both which
// events fired and their order. The buttons are pressed through onClick, with no pointer input
// involved.
class LocalAdverts : public ::testing::Test {
 protected:
  LocalAdverts() {
    engine::RegisterEngineTypes();  // templates copy registered components only
    engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
    // The root's own button takes taps on the advert, while the child's button closes it.
    // CloseButton finds that child by the name "Close", so the two strings must match.
    engine::SceneObject* root = store.CreateObject("House advert");
    root->AddComponent<engine::Button>();
    store.CreateObject("Close", root)->AddComponent<engine::Button>();
    auto t = std::make_unique<engine::Template>();
    t->SetRoot(root);
    // Ownership of the template moves to the asset store; content is only a plain pointer to it.
    content = ctx.assets.Add("templates/ui/Advert.json", std::move(t));
    service.SetContent(content);
    loader = service.CreateInterstitialAdLoader();
    loader->loaded.Add([this](std::shared_ptr<engine::InterstitialAd> ad) { loaded.push_back(ad); });
    loader->failedToLoad.Add(
        [this](std::string_view why) { events.push_back("load failed: " + std::string(why)); });
  }
  // Call this before Show, or events fired in between are missing from the list.
  void Watch(engine::InterstitialAd& ad) {
    ad.shown.Add([this] { events.push_back("shown"); });
    ad.clicked.Add([this] { events.push_back("clicked"); });
    ad.dismissed.Add([this] { events.push_back("dismissed"); });
    ad.failedToShow.Add(
        [this](std::string_view why) { events.push_back("show failed: " + std::string(why)); });
    ad.impression.Add(
        [this](const engine::AdImpressionData* d) { events.push_back("impression " + d->text); });
  }
  // The newest advert is at the back, so a second successful call returns the second advert.
  std::shared_ptr<engine::InterstitialAd> LoadOne() {
    loader->Load({"unit"});
    ctx.Frame(0.02);
    return loaded.empty() ? nullptr : loaded.back();
  }
  engine::Button* CloseButton() {
    engine::SceneObject* panel = service.ShownPanel();
    return panel ? panel->FindChild("Close")->GetComponent<engine::Button>() : nullptr;
  }

  // Declared before the service, which is built from its runtime, so it is also destroyed after
  // it.
  test::SceneTestContext ctx;
  engine::LocalAdvertService service{ctx.runtime};
  engine::Template* content = nullptr;
  std::unique_ptr<engine::InterstitialAdLoader> loader;
  std::vector<std::shared_ptr<engine::InterstitialAd>> loaded;
  std::vector<std::string> events;
};

TEST_F(LocalAdverts, ALoadIsAnsweredOnTheNextFrame) {
  EXPECT_EQ(engine::AdvertService::Current(), &service);
  loader->Load({"unit"});
  EXPECT_TRUE(loaded.empty()) << "never from inside the call";
  ctx.Frame(0.02);
  EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(LocalAdverts, LoadsFailWithoutAUnitOrContent) {
  loader->Load({""});
  // This frame answers the empty unit while content is still set, so each failure has a single
  // cause.
  ctx.Frame(0.02);
  service.SetContent(nullptr);
  loader->Load({"unit"});
  ctx.Frame(0.02);
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"load failed: no ad unit", "load failed: no advert content"}));
}

TEST_F(LocalAdverts, AShownAdvertCoversTheScreenUntilClosedAfterTheDelay) {
  std::shared_ptr<engine::InterstitialAd> ad = LoadOne();
  ASSERT_TRUE(ad);
  Watch(*ad);
  ad->Show();
  // Show only queues the advert; the panel appears on the next frame.
  EXPECT_EQ(service.ShownPanel(), nullptr);
  ctx.Frame(0.02);
  ASSERT_NE(service.ShownPanel(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "impression house advert"}));

  CloseButton()->onClick.Invoke();
  ASSERT_NE(service.ShownPanel(), nullptr) << "closing too early is ignored";
  service.ShownPanel()->GetComponent<engine::Button>()->onClick.Invoke();  // a tap on the advert
  EXPECT_NE(service.ShownPanel(), nullptr);
  for (int i = 0; i < 80; ++i) ctx.Frame(0.02);  // 1.6 s
  CloseButton()->onClick.Invoke();
  EXPECT_EQ(service.ShownPanel(), nullptr);
  // The early close left no "dismissed" here, and the tap before the delay counted as "clicked"
  // without closing.
  EXPECT_EQ(events, (std::vector<std::string>{"shown", "impression house advert", "clicked", "dismissed"}));
  ctx.Frame(0.02);
  EXPECT_EQ(ctx.Scene().Find("House advert"), nullptr) << "the panel is gone";
}

TEST_F(LocalAdverts, ATapAfterTheDelayClosesItToo) {
  std::shared_ptr<engine::InterstitialAd> ad = LoadOne();
  Watch(*ad);
  ad->Show();
  ctx.Frame(0.02);
  for (int i = 0; i < 80; ++i) ctx.Frame(0.02);
  service.ShownPanel()->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(service.ShownPanel(), nullptr);
  EXPECT_EQ(events.back(), "dismissed");
}

TEST_F(LocalAdverts, AnAdvertShowsOnceAndNotOverAnother) {
  std::shared_ptr<engine::InterstitialAd> first = LoadOne();
  std::shared_ptr<engine::InterstitialAd> second = LoadOne();
  // Only the second advert is watched, so the first one's "shown" and impression stay out of the
  // list compared below.
  Watch(*second);
  first->Show();
  ctx.Frame(0.02);
  second->Show();
  ctx.Frame(0.02);
  EXPECT_EQ(events, (std::vector<std::string>{"show failed: another advert is on screen"}));
  first->Destroy();
  // No frame is stepped in between: Destroy clears the panel at once.
  EXPECT_EQ(service.ShownPanel(), nullptr) << "destroying the shown advert takes it off the screen";
  first->Show();
  ctx.Frame(0.02);
  EXPECT_EQ(service.ShownPanel(), nullptr) << "a destroyed advert never shows";
}

TEST_F(LocalAdverts, AShownPanelOutlivesTheSceneThatShowedIt) {
  std::shared_ptr<engine::InterstitialAd> ad = LoadOne();
  ad->Show();
  ctx.Frame(0.02);
  engine::SceneObject* panel = service.ShownPanel();
  ASSERT_NE(panel, nullptr);
  // Compares addresses, so it must be the persistent scene itself and not one like it.
  EXPECT_EQ(&panel->GetScene(), &ctx.runtime.PersistentScene());
}

}  // namespace
