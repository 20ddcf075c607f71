#pragma once
// An RGBA8 image the renderer samples (material colour maps, particle sprites). Read from PNG only
// (PngDecoder); the pixel rows run top to bottom, as in the file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/LoadResult.h"

namespace engine {

class Texture : public Asset {
 public:
  Texture() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // width * height * 4 bytes.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Refuses (false, logged) a size that does not match the data.
  bool SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Bumps on every change so the GPU copy is refreshed once.
  uint64_t Version() const { return version_; }

  // Reads a PNG and converts it to RGBA8; any other format is refused.
  static LoadResult<std::unique_ptr<Texture>> LoadFile(const std::string& path);
  // The same from a file's bytes in memory; `name` is used in the error and as the texture's name.
  static LoadResult<std::unique_ptr<Texture>> LoadMemory(const void* bytes, size_t size,
                                                         const std::string& name);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace engine
