/*
 * Decodes images with stb_image into RGBA8 textures. Both loaders ask the decoder for four
 * channels whatever the source holds, then pass the raw buffer to one helper, which either reports
 * the decoder's reason or copies the pixels into a new texture and frees the buffer.
 */
#include "engine/render/Texture.h"

#include <fmt/format.h>
#include <stb/stb_image.h>

#include <cstdint>

#include "engine/core/Log.h"

namespace engine {

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // Widening to size_t before multiplying keeps large sizes from overflowing int. A 2x2 image
  // needs exactly 16 bytes; a refused call leaves the old image and version as they were.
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

namespace {

LoadResult<std::unique_ptr<Texture>> FromStb(stbi_uc* data, int w, int h, const std::string& name) {
  if (!data) {
    const char* why = stbi_failure_reason();
    return LoadResult<std::unique_ptr<Texture>>::Fail(
        fmt::format("Texture \"{}\" could not be read: {}", name, why ? why : "unknown error"));
  }
  auto texture = std::make_unique<Texture>();
  texture->SetName(name);
  // The buffer belongs to stb_image, so the pixels are copied out before stbi_image_free releases
  // it.
  std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  stbi_image_free(data);
  texture->SetPixels(w, h, std::move(pixels));
  return LoadResult<std::unique_ptr<Texture>>::Ok(std::move(texture));
}

}  // namespace

LoadResult<std::unique_ptr<Texture>> Texture::LoadFile(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);  // before w and h are passed on
  auto result = FromStb(data, w, h, path);
  if (result) result.Value()->SetPath(path);
  return result;
}

LoadResult<std::unique_ptr<Texture>> Texture::LoadMemory(const void* bytes, size_t size,
                                                         const std::string& name) {
  int w = 0, h = 0, channels = 0;
  // stb_image takes the length as an int, so a larger size would be mangled by the cast below.
  if (size > static_cast<size_t>(INT32_MAX))
    return LoadResult<std::unique_ptr<Texture>>::Fail("Texture \"" + name + "\" is too large");
  stbi_uc* data =
      stbi_load_from_memory(static_cast<const stbi_uc*>(bytes), static_cast<int>(size), &w, &h, &channels, 4);
  return FromStb(data, w, h, name);
}

}  // namespace engine
