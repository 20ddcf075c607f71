/*
 * Keeps one advert loaded in advance and follows another while it is on screen. A request goes to
 * the loader, whose answer fills loaded_; showing moves that advert to showing_ and attaches the
 * handlers. The shown event at once requests the next, so the two slots can be filled together.
 * RequestInterstitial must have led to a finished load before ShowInterstitial has anything to
 * show. Each step is also written to a message text of limited length.
 */
#include "game/InterstitialAdController.h"

#include "engine/core/Log.h"

void InterstitialAdController::OnCreate() {
  engine::AdvertService* service = engine::AdvertService::Current();
  if (!service) {
    engine::log::Info("[{}] InterstitialAdController: no advertising service; no adverts", Owner().Name());
    return;
  }
  loader_ = service->CreateInterstitialAdLoader();
  // Without a service or a loader loader_ stays null, and later requests only log their message.
  if (!loader_) return;
  loader_->loaded.Add(this, &InterstitialAdController::HandleAdLoaded);
  loader_->failedToLoad.Add(this, &InterstitialAdController::HandleAdFailedToLoad);
}

void InterstitialAdController::OnDestroy() {
  Drop(loaded_);
  // An advert on screen outlives the scene that showed it (it covers the load of the next one); it
  // only stops talking to this controller.
  if (showing_) Unsubscribe(*showing_);
  showing_.reset();
  loader_.reset();
}

void InterstitialAdController::RequestInterstitial() {
  engine::AdvertService* service = engine::AdvertService::Current();
  if (service) service->SetAgeRestrictedUser(true);
  // The waiting advert is given up before the new load starts, so ShowInterstitial reports "not
  // ready" until HandleAdLoaded runs.
  Drop(loaded_);
  if (loader_) loader_->Load(engine::AdRequest{AdUnitId});
  DisplayMessage("Interstitial is requested");
}

void InterstitialAdController::ShowInterstitial() {
  if (!loaded_) {
    DisplayMessage("Interstitial is not ready yet");
    return;
  }
  // A player who closes nothing between two shows: the earlier one no longer reports here.
  if (showing_) Unsubscribe(*showing_);
  // The move empties loaded_, so a second call cannot show the same advert again.
  showing_ = std::move(loaded_);
  // Handlers are attached before Show so that events raised during that call are heard too.
  Subscribe(*showing_);
  showing_->Show();
}

void InterstitialAdController::HandleAdLoaded(std::shared_ptr<engine::InterstitialAd> ad) {
  DisplayMessage("HandleAdLoaded event received");
  Drop(loaded_);
  loaded_ = std::move(ad);
}

void InterstitialAdController::HandleAdFailedToLoad(std::string_view reason) {
  DisplayMessage(std::string("HandleAdFailedToLoad event received with message: ").append(reason));
  RequestInterstitial();
}

void InterstitialAdController::HandleAdClicked() { DisplayMessage("HandleAdClicked event received"); }

void InterstitialAdController::HandleAdShown() {
  DisplayMessage("HandleAdShown event received");
  // The advert on screen sits in showing_, so the request, which drops only loaded_, leaves it
  // alone.
  RequestInterstitial();
}

void InterstitialAdController::HandleAdFailedToShow(std::string_view reason) {
  DisplayMessage(std::string("HandleAdFailedToShow event received with message: ").append(reason));
  Drop(showing_);
  RequestInterstitial();
}

void InterstitialAdController::HandleImpression(const engine::AdImpressionData* data) {
  DisplayMessage(
      std::string("HandleImpression event received with data: ").append(data ? data->text : "null"));
}

void InterstitialAdController::HandleAdDismissed() {
  DisplayMessage("HandleAdDismissed event received");
  Drop(showing_);
}

void InterstitialAdController::DisplayMessage(std::string_view text) {
  engine::log::InfoText(text);
  std::string next(text);
  // The newest message goes in front, which is why trimming from the end removes the oldest.
  if (!message.empty()) next.append("\n--------\n").append(message);
  if (next.size() > kMessageLimit) {
    // A service that keeps failing would grow this without end: the oldest messages go, whole.
    const size_t cut = next.rfind("\n--------\n", kMessageLimit);
    next.resize(cut == std::string::npos ? kMessageLimit : cut);
  }
  message = std::move(next);
}

void InterstitialAdController::Subscribe(engine::InterstitialAd& ad) {
  ad.clicked.Add(this, &InterstitialAdController::HandleAdClicked);
  ad.shown.Add(this, &InterstitialAdController::HandleAdShown);
  ad.failedToShow.Add(this, &InterstitialAdController::HandleAdFailedToShow);
  ad.impression.Add(this, &InterstitialAdController::HandleImpression);
  ad.dismissed.Add(this, &InterstitialAdController::HandleAdDismissed);
}

void InterstitialAdController::Unsubscribe(engine::InterstitialAd& ad) {
  ad.clicked.Remove(this, &InterstitialAdController::HandleAdClicked);
  ad.shown.Remove(this, &InterstitialAdController::HandleAdShown);
  ad.failedToShow.Remove(this, &InterstitialAdController::HandleAdFailedToShow);
  ad.impression.Remove(this, &InterstitialAdController::HandleImpression);
  ad.dismissed.Remove(this, &InterstitialAdController::HandleAdDismissed);
}

void InterstitialAdController::Drop(std::shared_ptr<engine::InterstitialAd>& slot) {
  if (!slot) return;
  // The slot is emptied before the advert is destroyed, so a handler entered meanwhile finds no
  // half-destroyed advert there. The local pointer keeps the object alive until both calls are
  // done.
  std::shared_ptr<engine::InterstitialAd> ad = std::move(slot);
  Unsubscribe(*ad);
  ad->Destroy();
}
