#pragma once
// The repository's own assets behind a test scene: the engine's and the game's types registered, the
// asset store on assets/, and a shipped scene loaded into the test's scene when asked.
#include <string>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/platform/EngineTypes.h"
#include "support/SceneTestContext.h"

namespace test {

struct ShippedContent {
  ShippedContent() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
  }
  // A scene of assets/ ("scenes/RaceTrack.json") into the test's scene.
  bool Load(const std::string& scene) { return engine::SceneBuilder::LoadFile(ctx.Scene(), store, scene); }

  SceneTestContext ctx;  // first: its log captures everything to the end
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
};

}  // namespace test
