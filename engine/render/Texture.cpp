/*
 * Turns PNG data, from a file or from memory, into a Texture. Both loaders decode first and create
 * the texture only on success, then hand the pixels to SetPixels, which checks them against the
 * size and raises the version that tells the GPU copy it is stale.
 */
#include "engine/render/Texture.h"

#include <fmt/format.h>

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/render/PngDecoder.h"

namespace engine {

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // Both sides are widened before multiplying, so a large product does not overflow int. A 2x3
  // image needs exactly 24 bytes. On refusal the old pixels, size and version stay as they were.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
    log::Error("Texture \"{}\": {} bytes do not make a {}x{} RGBA image", Name(), rgba.size(), width, height);
    return false;
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

LoadResult<std::unique_ptr<Texture>> Texture::LoadFile(const std::string& path) {
  LoadResult<PngImage> image = ReadPngFile(path);
  if (!image)
    return LoadResult<std::unique_ptr<Texture>>::Fail(
        fmt::format("Texture \"{}\" could not be read: {}", path, image.Error()));
  auto texture = std::make_unique<Texture>();
  // Named before SetPixels, whose error message uses the name.
  texture->SetName(path);
  texture->SetPath(path);
  texture->SetPixels(image->width, image->height, std::move(image->rgba));
  return LoadResult<std::unique_ptr<Texture>>::Ok(std::move(texture));
}

LoadResult<std::unique_ptr<Texture>> Texture::LoadMemory(const void* bytes, size_t size,
                                                         const std::string& name) {
  LoadResult<PngImage> image = DecodePng({static_cast<const uint8_t*>(bytes), size});
  if (!image)
    return LoadResult<std::unique_ptr<Texture>>::Fail(
        fmt::format("Texture \"{}\" could not be read: {}", name, image.Error()));
  auto texture = std::make_unique<Texture>();
  texture->SetName(name);
  texture->SetPixels(image->width, image->height, std::move(image->rgba));
  return LoadResult<std::unique_ptr<Texture>>::Ok(std::move(texture));
}

}  // namespace engine
