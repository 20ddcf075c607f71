// The scene's advert: one kept loaded, shown on demand, replaced after each show and each failure,
// and every step reported in the controller's message and the log.
#include <gtest/gtest.h>

#include <string>

#include "game/InterstitialAdController.h"
#include "support/FakeAdvertService.h"
#include "support/SceneTestContext.h"

namespace {

class Adverts : public ::testing::Test {
 protected:
  Adverts() {
    ctx.runtime.BeginConstruction();
    ads = ctx.Add<InterstitialAdController>("adverts");
    ads->AdUnitId = "unit-7";
    ctx.runtime.EndConstruction();
    ctx.Step();  // starts: the first advert is requested
  }
  test::FakeAdvertService::Ad& Last() { return *service.ads.back(); }
  std::string Newest() const { return ads->message.substr(0, ads->message.find('\n')); }

  test::FakeAdvertService service;  // before the context: the controller finds it at create
  test::SceneTestContext ctx;
  InterstitialAdController* ads = nullptr;
};

TEST_F(Adverts, TheFirstAdvertIsRequestedAtStartForTheUnitAndAnAgeRestrictedUser) {
  EXPECT_EQ(service.requests, std::vector<std::string>{"unit-7"});
  EXPECT_TRUE(service.AgeRestrictedUser());
  EXPECT_EQ(ads->message, "Interstitial is requested");
  EXPECT_EQ(ads->Loaded(), nullptr);
  service.FinishLoads(true);
  EXPECT_EQ(ads->Loaded(), &Last());
  EXPECT_EQ(ads->message, "HandleAdLoaded event received\n--------\nInterstitial is requested");
  EXPECT_TRUE(ctx.log.Contains("HandleAdLoaded event received"));
}

TEST_F(Adverts, ShowingWithoutALoadedAdvertOnlySaysSo) {
  ads->ShowInterstitial();
  EXPECT_EQ(Newest(), "Interstitial is not ready yet");
  EXPECT_TRUE(ctx.log.Contains("Interstitial is not ready yet"));
  EXPECT_EQ(service.requests.size(), 1u) << "nothing more is requested";
}

// The whole cycle: shown -> the next requested at once; clicked, impression; dismissed -> the shown one
// destroyed, and none held until the next load completes.
TEST_F(Adverts, AShownAdvertRequestsTheNextAndDismissalDropsIt) {
  service.FinishLoads(true);
  test::FakeAdvertService::Ad& first = Last();
  ads->ShowInterstitial();
  EXPECT_EQ(first.shows, 1);
  EXPECT_EQ(ads->Loaded(), nullptr);
  EXPECT_EQ(ads->Showing(), &first);

  first.shown.Invoke();
  EXPECT_EQ(service.requests.size(), 2u) << "the next advert is requested as soon as one shows";
  EXPECT_FALSE(first.destroyed) << "it is still on screen";
  first.clicked.Invoke();
  const engine::AdImpressionData data{"cpm 1.2"};
  first.impression.Invoke(&data);
  first.impression.Invoke(nullptr);
  first.dismissed.Invoke();
  EXPECT_TRUE(first.destroyed);
  EXPECT_EQ(ads->Showing(), nullptr);
  EXPECT_EQ(ads->Loaded(), nullptr) << "none held until the next load completes";
  ads->ShowInterstitial();
  EXPECT_EQ(Newest(), "Interstitial is not ready yet");

  service.FinishLoads(true);
  EXPECT_NE(ads->Loaded(), nullptr);
  EXPECT_NE(ads->Loaded(), &first);
  const std::string newestFirst =
      "HandleAdLoaded event received\n--------\n"
      "Interstitial is not ready yet\n--------\n"
      "HandleAdDismissed event received\n--------\n"
      "HandleImpression event received with data: null\n--------\n"
      "HandleImpression event received with data: cpm 1.2\n--------\n"
      "HandleAdClicked event received\n--------\n"
      "Interstitial is requested\n--------\n"
      "HandleAdShown event received\n--------\n";
  EXPECT_EQ(ads->message.substr(0, newestFirst.size()), newestFirst);
}

// The next advert may finish loading while the player still looks at the last one: closing that must
// not throw the new one away.
TEST_F(Adverts, ANextAdvertLoadedBeforeDismissalIsKept) {
  service.FinishLoads(true);
  test::FakeAdvertService::Ad& first = Last();
  ads->ShowInterstitial();
  first.shown.Invoke();
  service.FinishLoads(true);
  test::FakeAdvertService::Ad& second = Last();
  first.dismissed.Invoke();
  EXPECT_TRUE(first.destroyed);
  EXPECT_FALSE(second.destroyed);
  EXPECT_EQ(ads->Loaded(), &second);
}

TEST_F(Adverts, FailuresAreReportedAndRetriedAtOnce) {
  struct Case {
    const char* what;
    bool failLoad;  // else the load succeeds and the show fails
    const char* reason;
    const char* expected;
  };
  const Case cases[] = {
      {"no fill", true, "no fill", "HandleAdFailedToLoad event received with message: no fill"},
      {"network", true, "offline", "HandleAdFailedToLoad event received with message: offline"},
      {"show refused", false, "already showing",
       "HandleAdFailedToShow event received with message: already showing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t requested = service.requests.size();
    if (c.failLoad) {
      service.FinishLoads(false, c.reason);
      EXPECT_EQ(ads->Loaded(), nullptr);
    } else {
      service.FinishLoads(true);
      test::FakeAdvertService::Ad& ad = Last();
      ads->ShowInterstitial();
      ad.failedToShow.Invoke(c.reason);
      EXPECT_TRUE(ad.destroyed);
      EXPECT_EQ(ads->Showing(), nullptr);
    }
    EXPECT_EQ(service.requests.size(), requested + 1) << "retried at once";
    EXPECT_EQ(service.PendingLoads(), 1);
    EXPECT_EQ(Newest(), "Interstitial is requested");
    EXPECT_NE(ads->message.find(std::string(c.expected) + "\n--------\n"), std::string::npos);
    EXPECT_TRUE(ctx.log.Contains(c.expected));
  }
}

TEST_F(Adverts, RequestingAgainReplacesTheHeldAdvert) {
  service.FinishLoads(true);
  test::FakeAdvertService::Ad& first = Last();
  ads->RequestInterstitial();
  EXPECT_TRUE(first.destroyed);
  EXPECT_EQ(ads->Loaded(), nullptr);
  service.FinishLoads(true);
  EXPECT_EQ(ads->Loaded(), &Last());
}

TEST_F(Adverts, TheMessageKeepsTheNewestWhenAServiceKeepsFailing) {
  for (int i = 0; i < 2000; ++i) service.FinishLoads(false, "no fill");
  EXPECT_LE(ads->message.size(), InterstitialAdController::kMessageLimit);
  EXPECT_EQ(Newest(), "Interstitial is requested");
  // Cut between whole messages.
  const std::string separator = "\n--------\n";
  size_t from = 0;
  int kept = 0;
  while (from <= ads->message.size()) {
    size_t to = ads->message.find(separator, from);
    if (to == std::string::npos) to = ads->message.size();
    const std::string entry = ads->message.substr(from, to - from);
    EXPECT_TRUE(entry == "Interstitial is requested" ||
                entry == "HandleAdFailedToLoad event received with message: no fill")
        << entry;
    ++kept;
    from = to + separator.size();
  }
  EXPECT_GT(kept, 100);
}

// Leaving the scene with an advert on screen: it stays up over the next scene's load, but no longer
// reports to the controller that is gone; a loaded one that was never shown is destroyed.
TEST_F(Adverts, AtDestroyAShownAdvertStaysAndALoadedOneGoes) {
  service.FinishLoads(true);
  test::FakeAdvertService::Ad& shown = Last();
  ads->ShowInterstitial();
  shown.shown.Invoke();
  service.FinishLoads(true);
  test::FakeAdvertService::Ad& next = Last();
  ctx.runtime.DestroyImmediate(&ads->Owner());
  EXPECT_TRUE(next.destroyed);
  EXPECT_FALSE(shown.destroyed);
  EXPECT_TRUE(shown.dismissed.Empty());
  EXPECT_TRUE(shown.shown.Empty());
}

TEST(AdvertsWithoutService, NothingLoadsAndShowingSaysNotReady) {
  test::SceneTestContext ctx;
  InterstitialAdController* ads = ctx.Add<InterstitialAdController>("adverts");
  ctx.Step();
  ads->ShowInterstitial();
  EXPECT_TRUE(ctx.log.Contains("Interstitial is not ready yet"));
  EXPECT_EQ(ads->Loaded(), nullptr);
}

}  // namespace
