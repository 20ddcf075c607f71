/*
 * Turns a world x position into a surface configuration, going from x to cell, cell to texture
 * layer, and layer to kind.
 */
#include "ground/TerrainGroundEntity.h"

#include <cmath>

#include "engine/core/Log.h"
#include "ground/GroundDetection.h"

namespace Zavrin {

void TerrainGroundEntity::OnCreate() {
  mapped_.fill(false);
  for (const TerrainGroundConfig& c : GroundConfigs) {
    if (mapped_[c.TextureIndex]) {
      engine::log::Error("[TerrainGroundDetection.GroundConfigs] The value [{}] is already in the dictionary",
                         static_cast<int>(c.TextureIndex));
      continue;
    }
    // A separate flag is needed because an unset entry reads as Default, itself a valid kind.
    mapped_[c.TextureIndex] = true;
    GroundConfigsDictionary[c.TextureIndex] = c.GroundType;
  }
}

const GroundConfig* TerrainGroundEntity::GetGroundConfig(const engine::Vector3& position) {
  GroundType type = DefaultType;
  // With TerrainPos.x = 100 and StepX = 2, x = 107 gives 3.5, which is cell 3.
  const float cell = StepX != 0 ? (position.x - TerrainPos.x) / StepX : NAN;
  // Outside the strip (or with no strip) the terrain answers its default kind.
  if (std::isfinite(cell) && cell > -1 && cell < static_cast<float>(DominateTextures.size())) {
    const uint8_t index = DominateTextures[static_cast<size_t>(static_cast<int32_t>(cell))];
    if (mapped_[index]) type = GroundConfigsDictionary[index];
  }
  return GroundDetection::GetGroundConfig(type);
}

}  // namespace Zavrin
