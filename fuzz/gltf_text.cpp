// .gltf files with their buffer beside them: the input is the JSON text, a NUL byte, then the bytes
// of "model.bin" (the seeds' buffers are named so). Images go through the PNG decoder.
#include <cstring>

#include "engine/render/GltfLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  const std::string_view all = fuzz::Text(data, size);
  const size_t split = all.find('\0');
  fuzz::WriteScratch("model.bin", split == all.npos ? std::string_view{} : all.substr(split + 1));
  const std::string path = fuzz::WriteScratch("model.gltf", all.substr(0, split));
  auto model = engine::LoadGltf(path);
  if (model) engine::CreateGltfMaterials(model.Value());
  return 0;
}
