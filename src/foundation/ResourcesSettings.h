#pragma once
#include "engine/assets/Template.h"
#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Templates that code creates at run time.
class ResourcesSettings : public engine::Asset {
 public:
  engine::Ref<engine::Template> PlayerControllerPrefab;            // desktop and gamepad play
  engine::Ref<engine::Template> PlayerControllerPrefab_ForMobile;  // touch play
  engine::Ref<engine::Template> BrellMainCamera;                   // made when a scene has no main camera
  engine::Ref<engine::Template> DefaultGroundDetection;  // made when a scene has no ground detection

  static void Describe(engine::TypeBuilder<ResourcesSettings>& t) {
    t.Field("PlayerControllerPrefab", &ResourcesSettings::PlayerControllerPrefab)
        .Field("PlayerControllerPrefab_ForMobile", &ResourcesSettings::PlayerControllerPrefab_ForMobile)
        .Field("BrellMainCamera", &ResourcesSettings::BrellMainCamera)
        .Field("DefaultGroundDetection", &ResourcesSettings::DefaultGroundDetection);
  }
};

}  // namespace Zavrin
