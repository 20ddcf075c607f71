// Template files through the asset loader (as a scene's "template" key loads them), instanced into
// a scene, then a few frames of the loop.
#include "engine/assets/Template.h"

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/JsonAssetLoader.h"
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
  const engine::AssetLoadRequest request{files, "templates/fuzz.json", "/fuzz/templates/fuzz.json",
                                         std::string(fuzz::Text(data, size)), typeid(engine::Template)};
  auto asset = engine::JsonAssetLoader::Load(request);
  if (auto* t = asset ? dynamic_cast<engine::Template*>(asset.Value().get()) : nullptr) {
    engine::Instantiate(*t);
    runtime.MarkLevelLoaded();
    for (int i = 0; i < 3; ++i) runtime.Frame(engine::Time::FixedDeltaTime());
  }
  return 0;
}
