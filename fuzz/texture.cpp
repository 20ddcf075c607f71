// Texture files (PNG only, whatever the bytes claim to be).
#include "engine/render/Texture.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  auto texture = engine::Texture::LoadMemory(data, size, "textures/fuzz.png");
  return 0;
}
