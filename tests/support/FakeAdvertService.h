#pragma once
// An advertising service for tests: loads and shows wait until the test settles them, so each can
// succeed or fail at the moment the case needs, and every request and show is counted.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AdvertService.h"

namespace test {

class FakeAdvertService final : public engine::AdvertService {
 public:
  class Ad final : public engine::InterstitialAd {
   public:
    void Show() override { ++shows; }
    void Destroy() override { destroyed = true; }
    int shows = 0;
    bool destroyed = false;
  };

  class Loader final : public engine::InterstitialAdLoader {
   public:
    explicit Loader(FakeAdvertService& service) : service_(service) {}
    ~Loader() override { std::erase(service_.loaders_, this); }
    void Load(const engine::AdRequest& request) override {
      service_.requests.push_back(request.adUnitId);
      ++pending;
    }
    int pending = 0;

   private:
    FakeAdvertService& service_;
  };

  FakeAdvertService() { engine::AdvertService::SetCurrent(this); }
  ~FakeAdvertService() override { engine::AdvertService::SetCurrent(nullptr); }

  std::unique_ptr<engine::InterstitialAdLoader> CreateInterstitialAdLoader() override {
    auto loader = std::make_unique<Loader>(*this);
    loaders_.push_back(loader.get());
    return loader;
  }
  void SetAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
  bool AgeRestrictedUser() const override { return ageRestricted_; }

  // Settles every load pending now (not those a handler starts meanwhile): each gives a new advert,
  // or fails with `reason`.
  void FinishLoads(bool succeed, const std::string& reason = "no fill") {
    for (Loader* loader : std::vector<Loader*>(loaders_)) {
      const int count = loader->pending;
      loader->pending = 0;
      for (int i = 0; i < count; ++i) {
        if (succeed) {
          auto ad = std::make_shared<Ad>();
          ads.push_back(ad);
          loader->loaded.Invoke(ad);
        } else {
          loader->failedToLoad.Invoke(reason);
        }
      }
    }
  }
  int PendingLoads() const {
    int n = 0;
    for (const Loader* loader : loaders_) n += loader->pending;
    return n;
  }

  std::vector<std::string> requests;     // ad unit of every load, in order
  std::vector<std::shared_ptr<Ad>> ads;  // every advert made, kept alive as a service does

 private:
  std::vector<Loader*> loaders_;
  bool ageRestricted_ = false;
};

}  // namespace test
