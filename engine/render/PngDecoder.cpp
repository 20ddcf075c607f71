#include "engine/render/PngDecoder.h"

#include <fmt/format.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

bool DecodePng(std::span<const uint8_t> bytes, PngImage& out, std::string& error) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    error = "not a PNG file";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = fmt::format("damaged PNG ({})", image.message);
    png_image_free(&image);
    return false;
  }
  if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
      uint64_t{image.width} * image.height > kMaxImagePixels) {
    error = fmt::format("a {}x{} image is larger than allowed ({} pixels a side, {} in all)", image.width,
                        image.height, kMaxImageSide, kMaxImagePixels);
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = fmt::format("damaged PNG ({})", image.message);
    png_image_free(&image);
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(pixels);
  png_image_free(&image);
  return true;
}

bool ReadPngFile(const std::string& path, PngImage& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return DecodePng(bytes, out, error);
}

}  // namespace engine
