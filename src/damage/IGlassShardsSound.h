#pragma once
#include "damage/GlassShardsType.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// The part of a car's sound component a breaking window talks to.
class IGlassShardsSound {
 public:
  virtual ~IGlassShardsSound() = default;
  virtual void PlayGlassShards(GlassShardsType shardsType, engine::Vector3 position) = 0;
};

}  // namespace Zavrin
