#pragma once
// Interstitial adverts: a full-screen advert loaded for an ad unit, then shown once on demand. The
// game talks to whichever service is installed through these interfaces; every event is raised on
// the main thread, from inside the loop, never from inside the call that caused it (a load or show
// reports on a later frame), and the service keeps an advert alive while it raises one of its
// events, so a handler may load, show or destroy freely.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

// What the service reports about an advert that was seen.
struct AdImpressionData {
  std::string text;  // the service's own description of the impression
};

struct AdRequest {
  std::string adUnitId;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;

  Event<> clicked;
  Event<> shown;                              // the advert covers the screen
  Event<std::string_view> failedToShow;       // the reason
  Event<const AdImpressionData*> impression;  // null when the service gave no data
  Event<> dismissed;                          // the player closed it

  // Shows it; the outcome comes through the events. An advert is shown at most once.
  virtual void Show() = 0;
  // Releases it: no event is raised any more, and a shown advert leaves the screen.
  virtual void Destroy() = 0;
};

class InterstitialAdLoader {
 public:
  virtual ~InterstitialAdLoader() = default;

  Event<std::shared_ptr<InterstitialAd>> loaded;
  Event<std::string_view> failedToLoad;  // the reason

  // Starts loading one advert; the outcome comes through the events.
  virtual void Load(const AdRequest& request) = 0;
};

class AdvertService {
 public:
  virtual ~AdvertService() = default;

  virtual std::unique_ptr<InterstitialAdLoader> CreateInterstitialAdLoader() = 0;
  // Marks the user as one that must only see adverts fit for children.
  virtual void SetAgeRestrictedUser(bool restricted) = 0;
  virtual bool AgeRestrictedUser() const = 0;

  // The service the game uses, or null (adverts then never load).
  static AdvertService* Current();
  static void SetCurrent(AdvertService* service);
};

}  // namespace engine
