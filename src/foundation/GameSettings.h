#pragma once
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "foundation/Layer.h"
#include "foundation/MeasurementSystem.h"

namespace Zavrin {

// Game-wide options.
class GameSettings : public engine::Asset {
 public:
  MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
  // The layer of the trigger box every vehicle puts around itself; AI drivers look for it.
  Layer LayerForAiDetection = 0;
  // Vehicle templates the game can create; with no car in a scene the first car among them is made.
  std::vector<engine::Ref<engine::Template>> AvailableVehicles;

  // Whether the game runs on a phone (touch variants of input, player controller and menus).
  static bool IsMobilePlatform();

  static void Describe(engine::TypeBuilder<GameSettings>& t) {
    t.Field("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem)
        .Field("LayerForAiDetection", &GameSettings::LayerForAiDetection)
        .Field("AvailableVehicles", &GameSettings::AvailableVehicles);
  }
};

}  // namespace Zavrin
