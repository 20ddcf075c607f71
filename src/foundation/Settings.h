#pragma once
#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/GameSettings.h"
#include "foundation/ResourcesSettings.h"

namespace Zavrin {

// The root settings asset: one in the build, loadable by the name "Settings".
class Settings : public engine::Asset {
 public:
  engine::Ref<Zavrin::GameSettings> GameSettings;
  engine::Ref<Zavrin::ResourcesSettings> ResourcesSettings;

  static void Describe(engine::TypeBuilder<Settings>& t) {
    t.Field("GameSettings", &Settings::GameSettings).Field("ResourcesSettings", &Settings::ResourcesSettings);
  }
};

}  // namespace Zavrin
