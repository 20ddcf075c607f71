// Data assets ({"type": ..., "fields": {...}}) through the asset loader and the field registry, with
// every type the game registers (materials, curves, the game's settings assets).
#include "engine/core/Asset.h"

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/JsonAssetLoader.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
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
  const engine::AssetLoadRequest request{files, "resources/Fuzz.json", "/fuzz/resources/Fuzz.json",
                                         std::string(fuzz::Text(data, size)), typeid(engine::Asset)};
  engine::JsonAssetLoader::Load(request);
  return 0;
}
