#pragma once
#include "ai/BaseAIConfigAsset.h"
#include "ai/DriftAIConfig.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A designer-authored configuration for the drift driver: the shared record and its own.
class DriftAIConfigAsset : public BaseAIConfigAsset {
 public:
  Zavrin::DriftAIConfig DriftAIConfig;

  static void Describe(engine::TypeBuilder<DriftAIConfigAsset>& t) {
    t.Field("DriftAIConfig", &DriftAIConfigAsset::DriftAIConfig);
  }
};

}  // namespace Zavrin
