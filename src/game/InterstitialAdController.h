#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/AdvertService.h"

// Keeps one interstitial advert loaded for the scene and shows it when a button asks: a new one is
// requested as soon as one is shown, and after any failure.
class InterstitialAdController : public engine::Component {
 public:
  // Every message so far, newest first (the oldest are dropped past kMessageLimit bytes).
  std::string message;
  std::string AdUnitId = "zavrin-local-interstitial";

  static constexpr size_t kMessageLimit = 16 * 1024;

  void OnCreate() override;
  void OnStart() override { RequestInterstitial(); }
  void OnDestroy() override;

  void ShowInterstitial();
  void RequestInterstitial();

  // The advert ready to be shown, or null.
  engine::InterstitialAd* Loaded() const { return loaded_.get(); }
  // The advert on screen, or null.
  engine::InterstitialAd* Showing() const { return showing_.get(); }

  void HandleAdLoaded(std::shared_ptr<engine::InterstitialAd> ad);
  void HandleAdFailedToLoad(std::string_view reason);
  void HandleAdClicked();
  void HandleAdShown();
  void HandleAdFailedToShow(std::string_view reason);
  void HandleImpression(const engine::AdImpressionData* data);
  void HandleAdDismissed();

  static void Describe(engine::TypeBuilder<InterstitialAdController>& t) {
    t.Field("message", &InterstitialAdController::message)
        .Field("AdUnitId", &InterstitialAdController::AdUnitId);
  }

 private:
  void DisplayMessage(std::string_view text);
  void Subscribe(engine::InterstitialAd& ad);
  void Unsubscribe(engine::InterstitialAd& ad);
  // Destroys the advert in `slot`, if any, and empties it.
  void Drop(std::shared_ptr<engine::InterstitialAd>& slot);

  std::unique_ptr<engine::InterstitialAdLoader> loader_;
  std::shared_ptr<engine::InterstitialAd> loaded_;
  // Kept apart from the loaded one: the next advert loads while this one is still on screen, and
  // closing this one must not throw the next away.
  std::shared_ptr<engine::InterstitialAd> showing_;
};
