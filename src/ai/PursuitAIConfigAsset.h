#pragma once
#include "ai/BaseAIConfigAsset.h"
#include "ai/PursuitAIConfig.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A designer-authored configuration for the pursuit driver: the shared record and its own.
class PursuitAIConfigAsset : public BaseAIConfigAsset {
 public:
  Zavrin::PursuitAIConfig PursuitAIConfig;

  static void Describe(engine::TypeBuilder<PursuitAIConfigAsset>& t) {
    t.Field("PursuitAIConfig", &PursuitAIConfigAsset::PursuitAIConfig);
  }
};

}  // namespace Zavrin
