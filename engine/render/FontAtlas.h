#pragma once
// A font rasterised once into an 8-bit alpha atlas (Latin-1), with the metrics to lay out text.
// Pixel units: y grows downwards from the baseline, as in the atlas.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

class FontAtlas {
 public:
  struct Glyph {
    float u0, v0, u1, v1;    // atlas coordinates, v down
    float width, height;     // quad size in pixels
    float xOffset, yOffset;  // from the pen position on the baseline to the quad's top left
    float advance;           // pen step after this glyph
  };

  // Null (reason logged) when the file cannot be read or is no font.
  static std::unique_ptr<FontAtlas> Load(const std::string& ttfPath, float pixelHeight);
  // $ZAVRIN_FONT when set, else DejaVu Sans from the system fonts.
  static std::string DefaultFontPath();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Null for a codepoint the atlas lacks.
  const Glyph* Find(uint32_t codepoint) const;
  float LineHeight() const { return lineHeight_; }
  float Ascent() const { return ascent_; }
  float PixelHeight() const { return pixelHeight_; }
  // Width of the widest line and height of all lines ('\n' breaks), in pixels.
  Vector2 Measure(std::string_view utf8) const;

  // Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as U+FFFD.
  static uint32_t NextCodepoint(std::string_view text, size_t& i);

 private:
  static constexpr uint32_t kFirst = 32;
  static constexpr uint32_t kLast = 255;

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<Glyph> glyphs_;  // kFirst..kLast
  std::vector<bool> present_;
  float lineHeight_ = 0.0f;
  float ascent_ = 0.0f;
  float pixelHeight_ = 0.0f;
};

}  // namespace engine
