// Scene files: the whole text through the scene builder and the field registry with the game's
// types and the real assets (templates, materials), then a few frames of the loop.
#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::RegisterEngineTypes();
  Zavrin::RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  engine::FileAssetStore files(fuzz::AssetsRoot());
  engine::ScopedAssetStore scope(files);
  engine::Runtime runtime;
  if (engine::SceneBuilder::LoadText(runtime.ActiveScene(), "fuzz.json", fuzz::Text(data, size), &files)) {
    runtime.MarkLevelLoaded();
    for (int i = 0; i < 3; ++i) runtime.Frame(engine::Time::FixedDeltaTime());
  }
  return 0;
}
