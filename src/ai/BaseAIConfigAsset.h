#pragma once
#include "ai/BaseAIConfig.h"
#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// A designer-authored driver configuration; the kinds of driver derive their own assets from it.
class BaseAIConfigAsset : public engine::Asset {
 public:
  BaseAIConfig AIConfig;

  static void Describe(engine::TypeBuilder<BaseAIConfigAsset>& t) {
    t.Field("AIConfig", &BaseAIConfigAsset::AIConfig);
  }
};

}  // namespace Zavrin
