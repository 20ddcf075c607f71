#pragma once
#include "engine/core/Asset.h"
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

  // Whether the game runs on a phone (touch variants of input, player controller and menus).
  static bool IsMobilePlatform();

  static void Describe(engine::TypeBuilder<GameSettings>& t) {
    t.Field("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem)
        .Field("LayerForAiDetection", &GameSettings::LayerForAiDetection);
  }
};

}  // namespace Zavrin
