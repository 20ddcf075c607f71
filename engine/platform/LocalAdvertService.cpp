/*
 * Plays house adverts through two queues that are answered at the start of a frame. Load and Show
 * only append to a queue; BeginFrame swaps each queue into a local vector and raises the outcome
 * events from there. At most one advert is up at a time, held by onScreen_, which Open sets and
 * Close clears. Loaders and adverts keep a raw pointer back to the service, which the service's
 * destructor nulls in those that outlive it.
 */
#include "engine/platform/LocalAdvertService.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

namespace engine {

// The service knows a loader by raw pointer only, so the destructor must strike it off through
// Forget. After Detach both Load and the destructor do nothing.
class LocalAdvertService::Loader final : public InterstitialAdLoader {
 public:
  explicit Loader(LocalAdvertService& service) : service_(&service) {}
  ~Loader() override {
    if (service_) service_->Forget(this);
  }
  void Load(const AdRequest& request) override {
    if (service_) service_->loads_.push_back({this, request.adUnitId});
  }
  void Detach() { service_ = nullptr; }

 private:
  LocalAdvertService* service_;
};

class LocalAdvertService::Ad final : public InterstitialAd {
 public:
  explicit Ad(LocalAdvertService& service) : service_(&service) {}
  void Show() override;
  void Destroy() override;

  LocalAdvertService* service_;  // null once the service is gone
  // Gives Show and Destroy a shared pointer to this advert without the advert keeping itself
  // alive; BeginFrame sets it right after creation.
  std::weak_ptr<Ad> self;
  bool showRequested = false;
  bool destroyed = false;
  bool clickedOnce = false;
  Ref<SceneObject> panel;
  double openedAt = 0;
  EventHandle bodyClick, closeClick;
  Ref<Button> body, close;
};

void LocalAdvertService::Ad::Show() {
  const std::shared_ptr<Ad> me = self.lock();
  if (!me || !service_) return;
  // Failures report on the next frame too, like a real service.
  service_->showQueue_.push_back(me);
}

void LocalAdvertService::Ad::Destroy() {
  if (destroyed) return;
  // Set before anything else, so the click handlers and the show queue already skip this advert.
  destroyed = true;
  if (const std::shared_ptr<Ad> me = self.lock(); me && service_ && service_->onScreen_ == me) {
    service_->Close(me, false);
  }
  clicked.Clear();
  shown.Clear();
  failedToShow.Clear();
  impression.Clear();
  dismissed.Clear();
}

LocalAdvertService::LocalAdvertService(Runtime& runtime)
    : runtime_(runtime), previous_(AdvertService::Current()) {
  runtime_.AddSystem(this);
  AdvertService::SetCurrent(this);
}

LocalAdvertService::~LocalAdvertService() {
  if (onScreen_) Close(onScreen_, false);
  // Loaders and adverts the game still holds go quiet.
  for (Loader* loader : loaders_) loader->Detach();
  for (const std::weak_ptr<Ad>& weak : ads_) {
    // With a null service_, Show returns at once and Destroy only clears the events.
    if (const std::shared_ptr<Ad> ad = weak.lock()) ad->service_ = nullptr;
  }
  runtime_.RemoveSystem(this);
  // A service installed after this one stays current.
  if (AdvertService::Current() == this) AdvertService::SetCurrent(previous_);
}

std::unique_ptr<InterstitialAdLoader> LocalAdvertService::CreateInterstitialAdLoader() {
  auto loader = std::make_unique<Loader>(*this);
  loaders_.push_back(loader.get());
  return loader;
}

// May run while BeginFrame walks its batch. Entries there are only nulled, because erasing them
// would invalidate the loop's iterators.
void LocalAdvertService::Forget(Loader* loader) {
  std::erase(loaders_, loader);
  std::erase_if(loads_, [loader](const PendingLoad& load) { return load.loader == loader; });
  if (dispatching_) {
    for (PendingLoad& load : *dispatching_) {
      if (load.loader == loader) load.loader = nullptr;
    }
  }
}

SceneObject* LocalAdvertService::ShownPanel() const { return onScreen_ ? onScreen_->panel.Get() : nullptr; }

void LocalAdvertService::BeginFrame() {
  // What was asked last frame is answered now; what the answers ask for waits for the next frame.
  std::vector<PendingLoad> loads;
  loads.swap(loads_);
  dispatching_ = &loads;  // a loader destroyed by a handler is struck off here too
  for (PendingLoad& load : loads) {
    Loader* loader = load.loader;
    if (!loader) continue;
    if (load.adUnitId.empty()) {
      loader->failedToLoad.Invoke("no ad unit");
    } else if (!content_) {
      loader->failedToLoad.Invoke("no advert content");
    } else {
      auto ad = std::make_shared<Ad>(*this);
      ad->self = ad;
      // Drops adverts the game has released, so the list does not grow with every load.
      std::erase_if(ads_, [](const std::weak_ptr<Ad>& w) { return w.expired(); });
      ads_.push_back(ad);
      loader->loaded.Invoke(ad);
    }
  }
  dispatching_ = nullptr;

  std::vector<std::shared_ptr<Ad>> shows;
  shows.swap(showQueue_);
  for (const std::shared_ptr<Ad>& ad : shows) {
    if (ad->destroyed) continue;
    if (ad->showRequested) {
      ad->failedToShow.Invoke("this advert was already shown");
    } else if (onScreen_) {
      ad->failedToShow.Invoke("another advert is on screen");
    } else {
      // Set only here: an advert refused because another one was up may ask again later.
      ad->showRequested = true;
      Open(ad);
    }
  }
}

void LocalAdvertService::Open(const std::shared_ptr<Ad>& ad) {
  SceneObject* panel = content_ ? Instantiate(*content_) : nullptr;
  if (!panel) {
    ad->failedToShow.Invoke("no advert content");
    return;
  }
  // Over the scene change it covers: the panel outlives the scene that showed it.
  runtime_.DontDestroyOnLoad(*panel);
  ad->panel = panel;
  ad->openedAt = Time::RealtimeSinceStartup();
  onScreen_ = ad;
  // The button handlers hold the advert weakly, so a button does not keep it alive.
  const std::weak_ptr<Ad> weak = ad;
  if (Button* body = panel->GetComponent<Button>()) {
    ad->body = body;
    ad->bodyClick = body->onClick.Add([this, weak] {
      const std::shared_ptr<Ad> a = weak.lock();
      if (!a || a->destroyed) return;
      // With a delay of 1.5 and an advert opened at 10.0, a tap at 11.0 raises the click, another
      // at 11.2 does nothing, and one at 11.5 closes it.
      if (Time::RealtimeSinceStartup() - a->openedAt >= closeDelay) {
        Close(a, true);
      } else if (!a->clickedOnce) {
        a->clickedOnce = true;
        a->clicked.Invoke();
      }
    });
  }
  std::vector<Button*> buttons;
  panel->GetComponentsInChildren(buttons, true);
  for (Button* button : buttons) {
    if (button->Owner().Name() != "Close") continue;
    ad->close = button;
    ad->closeClick = button->onClick.Add([this, weak] {
      const std::shared_ptr<Ad> a = weak.lock();
      if (a && !a->destroyed && Time::RealtimeSinceStartup() - a->openedAt >= closeDelay) Close(a, true);
    });
    break;
  }
  // Raised once onScreen_ and the click handlers are in place, so a handler finds the panel
  // through ShownPanel.
  ad->shown.Invoke();
  const AdImpressionData data{"house advert"};
  ad->impression.Invoke(&data);
}

void LocalAdvertService::Close(std::shared_ptr<Ad> ad, bool dismissed) {
  // Taken by value: `ad` may be `onScreen_` itself, and it must stay alive through the handlers.
  if (onScreen_ != ad) return;
  // Cleared before the event below, so a dismissed handler finds no advert on screen.
  onScreen_.reset();
  if (ad->body) ad->body->onClick.Remove(ad->bodyClick);
  if (ad->close) ad->close->onClick.Remove(ad->closeClick);
  if (SceneObject* panel = ad->panel.Get()) runtime_.Destroy(panel);
  ad->panel = nullptr;
  if (dismissed) ad->dismissed.Invoke();
}

}  // namespace engine
