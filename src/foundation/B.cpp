#include "foundation/B.h"

#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"

namespace Zavrin {

engine::Ref<Zavrin::Settings> B::_Settings;

Zavrin::Settings* B::Settings() {
  if (!_Settings) {
    engine::AssetStore* store = engine::AssetStore::Current();
    Zavrin::Settings* loaded = store ? store->LoadByName<Zavrin::Settings>("Settings") : nullptr;
    // Nothing is cached while it is missing: the next access tries again. Said once per absence,
    // since the settings are read every frame.
    static bool reported = false;
    if (!loaded) {
      if (!reported)
        engine::log::ErrorText("Settings asset \"Settings\" not found among the assets loadable by name");
      reported = true;
      return nullptr;
    }
    reported = false;
    _Settings = loaded;
  }
  return _Settings.Get();
}

Zavrin::GameSettings* B::GameSettings() {
  Zavrin::Settings* s = Settings();
  return s ? s->GameSettings.Get() : nullptr;
}

Zavrin::ResourcesSettings* B::ResourcesSettings() {
  Zavrin::Settings* s = Settings();
  return s ? s->ResourcesSettings.Get() : nullptr;
}

}  // namespace Zavrin
