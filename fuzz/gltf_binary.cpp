// .glb files: header, JSON chunk and binary chunk in one.
#include "engine/render/GltfLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  const std::string path = fuzz::WriteScratch("model.glb", fuzz::Text(data, size));
  auto model = engine::LoadGltf(path);
  if (model) engine::CreateGltfMaterials(model.Value());
  return 0;
}
