#pragma once
#include "ai/BaseAIConfigAsset.h"
#include "ai/RaceAIConfig.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A designer-authored configuration for the race driver: the shared record and its own.
class RaceAIConfigAsset : public BaseAIConfigAsset {
 public:
  Zavrin::RaceAIConfig RaceAIConfig;

  static void Describe(engine::TypeBuilder<RaceAIConfigAsset>& t) {
    t.Field("RaceAIConfig", &RaceAIConfigAsset::RaceAIConfig);
  }
};

}  // namespace Zavrin
