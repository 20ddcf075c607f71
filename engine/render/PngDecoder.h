#pragma once
// PNG files, the one image format the game reads (its tools write PNG), through libpng. The
// header's size is checked against a cap before any pixel memory is taken.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/LoadResult.h"

namespace engine {

// Largest side and largest area of an image, in pixels (the area is 64 MiB of RGBA).
inline constexpr uint32_t kMaxImageSide = 8192;
inline constexpr uint64_t kMaxImagePixels = uint64_t{4096} * 4096;

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// Decodes to RGBA8, or says why not (a file that is not PNG among the reasons).
LoadResult<PngImage> DecodePng(std::span<const uint8_t> bytes);
// The same from a file.
LoadResult<PngImage> ReadPngFile(const std::string& path);

}  // namespace engine
