#pragma once
// What the fuzz targets of content files share: the game's types registered once, and for each input
// a runtime with the repository's assets behind it and the log kept quiet.
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

inline void RegisterAllTypes() {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
}

struct GameWorld {
  engine::LogCapture log;  // first: it hears everything to the end
  engine::FileAssetStore files{AssetsRoot()};
  engine::ScopedAssetStore scope{files};
  engine::Runtime runtime;

  // What was built runs for a few frames, as a loaded level would.
  void RunFrames(int frames = 3) {
    runtime.MarkLevelLoaded();
    for (int i = 0; i < frames; ++i) runtime.Frame(engine::Time::FixedDeltaTime());
  }
};

}  // namespace fuzz
