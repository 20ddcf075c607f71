// Data assets ({"type": ..., "fields": {...}}) through the asset loader and the field registry, with
// every type the game registers (materials, curves, the game's settings assets).
#include "engine/core/Asset.h"

#include "engine/assets/JsonAssetLoader.h"
#include "fuzz/GameWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RegisterAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameWorld world;
  const engine::AssetLoadRequest request{world.files, "resources/Fuzz.json", "/fuzz/resources/Fuzz.json",
                                         std::string(fuzz::Text(data, size)), typeid(engine::Asset)};
  engine::JsonAssetLoader::Load(request);
  return 0;
}
