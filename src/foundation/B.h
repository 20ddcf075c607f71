#pragma once
#include "engine/core/Ref.h"
#include "foundation/GameSettings.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/Settings.h"

namespace Zavrin {

// The one way code reaches the settings assets.
class B {
 public:
  // Loads the asset named "Settings" on first use (and again while it is missing or unloaded).
  static Zavrin::Settings* Settings();
  static Zavrin::GameSettings* GameSettings();
  static Zavrin::ResourcesSettings* ResourcesSettings();

 private:
  static engine::Ref<Zavrin::Settings> _Settings;
};

}  // namespace Zavrin
