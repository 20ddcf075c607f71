// Scene files: the whole text through the scene builder and the field registry with the game's
// types and the real assets (templates, materials), then a few frames of the loop.
#include "engine/assets/SceneBuilder.h"
#include "fuzz/GameWorld.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RegisterAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameWorld world;
  if (engine::SceneBuilder::LoadText(world.runtime.ActiveScene(), "fuzz.json", fuzz::Text(data, size),
                                     &world.files)) {
    world.RunFrames();
  }
  return 0;
}
