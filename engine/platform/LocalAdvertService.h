#pragma once
// An advertising service that needs no network: every interstitial is the game's own full-screen
// panel, made from a template of the game's content (a house advert, such as a car in the shop).
// A load completes on the next frame; a shown advert appears on the next frame and stays over scene
// changes until the player closes it. Its close button, or a tap anywhere on it, closes it once it
// has been up for `closeDelay` seconds of real time; a tap on it before that counts as a click.
//
// The template's root must hold a Button covering the screen; a Button on an object named "Close"
// inside it is the close button. Without a template, or for an empty ad unit, every load fails.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RuntimeSystem.h"
#include "engine/platform/AdvertService.h"

namespace engine {

class Runtime;
class SceneObject;
class Template;

class LocalAdvertService final : public AdvertService, public RuntimeSystem {
 public:
  static constexpr double kDefaultCloseDelay = 1.5;

  // Joins `runtime`'s loop and becomes the current service; leaves both at destruction.
  explicit LocalAdvertService(Runtime& runtime);
  ~LocalAdvertService() override;
  LocalAdvertService(const LocalAdvertService&) = delete;
  LocalAdvertService& operator=(const LocalAdvertService&) = delete;

  // The panel every advert shows (null: loads fail).
  void SetContent(const Template* content) { content_ = content; }
  double closeDelay = kDefaultCloseDelay;

  std::unique_ptr<InterstitialAdLoader> CreateInterstitialAdLoader() override;
  void SetAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }
  bool AgeRestrictedUser() const override { return ageRestricted_; }

  // The panel of the advert on screen, or null.
  SceneObject* ShownPanel() const;

  void BeginFrame() override;

 private:
  class Loader;
  class Ad;
  struct PendingLoad {
    Loader* loader;
    std::string adUnitId;
  };

  void Forget(Loader* loader);
  void Open(const std::shared_ptr<Ad>& ad);
  void Close(std::shared_ptr<Ad> ad, bool dismissed);

  Runtime& runtime_;
  AdvertService* previous_ = nullptr;
  const Template* content_ = nullptr;
  bool ageRestricted_ = false;
  std::vector<PendingLoad> loads_;
  std::vector<PendingLoad>* dispatching_ = nullptr;
  std::vector<Loader*> loaders_;
  std::vector<std::weak_ptr<Ad>> ads_;
  std::vector<std::shared_ptr<Ad>> showQueue_;
  std::shared_ptr<Ad> onScreen_;
};

}  // namespace engine
