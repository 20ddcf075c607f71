// Template files through the asset loader (as a scene's "template" key loads them), instanced into
// a scene, then a few frames of the loop.
#include "engine/assets/Template.h"

#include "engine/assets/JsonAssetLoader.h"
#include "fuzz/GameWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RegisterAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameWorld world;
  const engine::AssetLoadRequest request{world.files, "templates/fuzz.json", "/fuzz/templates/fuzz.json",
                                         std::string(fuzz::Text(data, size)), typeid(engine::Template)};
  auto asset = engine::JsonAssetLoader::Load(request);
  if (auto* t = asset ? dynamic_cast<engine::Template*>(asset.Value().get()) : nullptr) {
    engine::Instantiate(*t);
    world.RunFrames();
  }
  return 0;
}
