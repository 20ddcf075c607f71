#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "ground/IGroundEntity.h"
#include "ground/TerrainGroundConfig.h"

namespace Zavrin {

// A terrain's surfaces: the dominant texture layer per cell along the world x axis, worked out ahead
// of time by the content tools, mapped to surface kinds.
class TerrainGroundEntity : public IGroundEntity {
 public:
  Zavrin::GroundType DefaultType = Zavrin::GroundType::Asphalt;  // for layers with no mapping
  std::vector<TerrainGroundConfig> GroundConfigs;
  std::vector<uint8_t> DominateTextures;  // dominant layer index per cell along x
  float StepX = 0;                        // cell size along x, metres
  float StepZ = 0;                        // carried with the data; the look-up reads x only
  engine::Vector3 TerrainPos;             // the terrain's origin

  void OnCreate() override;
  const GroundConfig* GetGroundConfig(const engine::Vector3& position) override;

  static void Describe(engine::TypeBuilder<TerrainGroundEntity>& t) {
    t.Field("DefaultType", &TerrainGroundEntity::DefaultType)
        .Field("GroundConfigs", &TerrainGroundEntity::GroundConfigs)
        .Field("DominateTextures", &TerrainGroundEntity::DominateTextures)
        .Field("StepX", &TerrainGroundEntity::StepX)
        .Field("StepZ", &TerrainGroundEntity::StepZ)
        .Field("TerrainPos", &TerrainGroundEntity::TerrainPos);
  }

 private:
  // Texture index -> surface kind; a layer index is a byte, so a table of 256 does.
  std::array<Zavrin::GroundType, 256> GroundConfigsDictionary{};
  std::array<bool, 256> mapped_{};
};

}  // namespace Zavrin
