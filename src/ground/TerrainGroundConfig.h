/*
 * Holds one row of a terrain's mapping from texture layer to surface kind. TerrainGroundEntity
 * reads the rows in OnCreate, where the first row for a TextureIndex wins; the byte type keeps the
 * index inside its 256-entry table.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "ground/GroundType.h"

namespace Zavrin {

// Which surface kind a terrain texture layer stands for.
struct TerrainGroundConfig {
  static constexpr const char* kTypeName = "TerrainGroundConfig";

  std::string Caption;
  uint8_t TextureIndex = 0;
  Zavrin::GroundType GroundType = Zavrin::GroundType::Default;

  static void Describe(engine::TypeBuilder<TerrainGroundConfig>& t) {
    t.Field("Caption", &TerrainGroundConfig::Caption)
        .Field("TextureIndex", &TerrainGroundConfig::TextureIndex)
        .Field("GroundType", &TerrainGroundConfig::GroundType);
  }
};

}  // namespace Zavrin
