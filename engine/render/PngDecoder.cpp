/*
 * Decodes PNG bytes, from memory or a file, into tightly packed 8-bit RGBA through libpng's
 * simplified API. The signature is checked first, then the header is read, the size is checked
 * against the limits, and only then are the pixels allocated and decoded. Each failure comes back
 * as a LoadResult with a reason.
 */
#include "engine/render/PngDecoder.h"

#include <fmt/format.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

LoadResult<PngImage> DecodePng(std::span<const uint8_t> bytes) {
  using Result = LoadResult<PngImage>;
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
    return Result::Fail("not a PNG file");
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng checks this field, so it has to be set after the memset and before the read begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    std::string error = fmt::format("damaged PNG ({})", image.message);
    png_image_free(&image);
    return Result::Fail(std::move(error));
  }
  // Limits are applied before the pixel buffer is sized from the header. The product is taken in
  // 64 bits because two 32-bit sides could wrap.
  if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
      uint64_t{image.width} * image.height > kMaxImagePixels) {
    std::string error = fmt::format("a {}x{} image is larger than allowed ({} pixels a side, {} in all)",
                                    image.width, image.height, kMaxImageSide, kMaxImagePixels);
    png_image_free(&image);
    return Result::Fail(std::move(error));
  }
  // Must come before PNG_IMAGE_SIZE, which depends on the format: at 4 bytes a pixel, a 2x3 image
  // needs 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, top row first.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string error = fmt::format("damaged PNG ({})", image.message);
    png_image_free(&image);
    return Result::Fail(std::move(error));
  }
  PngImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(pixels);
  png_image_free(&image);
  return Result::Ok(std::move(out));
}

LoadResult<PngImage> ReadPngFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return LoadResult<PngImage>::Fail("cannot open the file");
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return DecodePng(bytes);
}

}  // namespace engine
