/*
 * Rasterises one font into a square alpha texture and answers glyph lookups and text measurements
 * from it. Load does all the font work up front (read, check, pack, scale the metrics) and returns
 * null at the first step that fails, so a caller never receives a half-filled atlas. Afterwards
 * Measure steps through the text with NextCodepoint and adds up the advances of the glyphs that
 * Find returns, without going back to the font file.
 */
#include "engine/render/FontAtlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine {

std::string FontAtlas::DefaultFontPath() {
  if (const char* env = std::getenv("ZAVRIN_FONT"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& ttfPath, float pixelHeight) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(pixelHeight >= 4.0f && pixelHeight <= 256.0f)) {
    log::Error("Font \"{}\": pixel height {} is outside 4..256", ttfPath, pixelHeight);
    return nullptr;
  }
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) {
    log::Error("Font \"{}\" could not be opened", ttfPath);
    return nullptr;
  }
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  const int offset = stbtt_GetFontOffsetForIndex(file.data(), 0);
  if (file.empty() || offset < 0 || !stbtt_InitFont(&info, file.data(), offset)) {
    log::Error("Font \"{}\" is not a TrueType font", ttfPath);
    return nullptr;
  }

  auto atlas = std::make_unique<FontAtlas>();
  atlas->pixelHeight_ = pixelHeight;
  const int count = static_cast<int>(kLast - kFirst + 1);
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
  // Grow the square atlas until the whole range fits.
  bool fitted = false;
  for (int side = 256; side <= 4096 && !fitted; side *= 2) {
    // Each try starts from a zeroed buffer, so nothing drawn by a failed smaller try is left in
    // it. The sides tried are 256, 512, 1024, 2048 and 4096.
    atlas->pixels_.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas->pixels_.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pack, 1, 1);
    fitted = stbtt_PackFontRange(&pack, file.data(), offset, pixelHeight, static_cast<int>(kFirst), count,
                                 packed.data()) != 0;
    stbtt_PackEnd(&pack);
    atlas->width_ = atlas->height_ = side;
  }
  if (!fitted) {
    log::Error("Font \"{}\" does not fit a 4096x4096 atlas at {} px", ttfPath, pixelHeight);
    return nullptr;
  }

  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  atlas->ascent_ = static_cast<float>(ascent) * scale;
  // stb gives descent as a negative number, so subtracting it adds: ascent 1900, descent -500 and
  // gap 0 at 24 px give a scale of 0.01 and a line height of 24.
  atlas->lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;

  // Read after the loop, because texture coordinates depend on the side that finally fitted.
  const float w = static_cast<float>(atlas->width_), h = static_cast<float>(atlas->height_);
  atlas->glyphs_.resize(static_cast<size_t>(count));
  atlas->present_.assign(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    const stbtt_packedchar& p = packed[static_cast<size_t>(i)];
    Glyph& g = atlas->glyphs_[static_cast<size_t>(i)];
    g.u0 = static_cast<float>(p.x0) / w;
    g.v0 = static_cast<float>(p.y0) / h;
    g.u1 = static_cast<float>(p.x1) / w;
    g.v1 = static_cast<float>(p.y1) / h;
    g.width = static_cast<float>(p.x1 - p.x0);
    g.height = static_cast<float>(p.y1 - p.y0);
    g.xOffset = p.xoff;
    g.yOffset = p.yoff;
    g.advance = p.xadvance;
    // Codepoints the font has no glyph for come back as the font's "missing" glyph 0.
    atlas->present_[static_cast<size_t>(i)] =
        stbtt_FindGlyphIndex(&info, static_cast<int>(kFirst) + i) != 0 ||
        kFirst + static_cast<uint32_t>(i) == 32;
  }
  return atlas;
}

const FontAtlas::Glyph* FontAtlas::Find(uint32_t codepoint) const {
  // Has to come before the subtraction, which would wrap round for an unsigned codepoint below
  // kFirst, such as a newline.
  if (codepoint < kFirst || codepoint > kLast) return nullptr;
  const size_t i = codepoint - kFirst;
  return present_[i] ? &glyphs_[i] : nullptr;
}

// Needs i < s.size(). The lead byte tells how many continuation bytes follow, and each of those
// adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9. Every path moves i forward, so a loop over
// the text ends even on malformed input.
uint32_t FontAtlas::NextCodepoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i);
  int extra = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07u;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<size_t>(extra) >= s.size()) {  // cut short by the end of the text
    i = s.size();
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      // Stops at the offending byte without consuming it, so the next call decodes it by itself:
      // C3 41 reads as U+FFFD, then 'A'.
      i += static_cast<size_t>(k);
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

Vector2 FontAtlas::Measure(std::string_view utf8) const {
  float widest = 0.0f, line = 0.0f;
  // A trailing newline opens one more line: "a\n" is two lines high, while empty text has no
  // height.
  int lines = utf8.empty() ? 0 : 1;
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = NextCodepoint(utf8, i);
    if (cp == '\n') {
      widest = line > widest ? line : widest;
      line = 0.0f;
      ++lines;
      continue;
    }
    if (const Glyph* g = Find(cp)) line += g->advance;
  }
  // The last line has no newline to close it, so it is compared here.
  widest = line > widest ? line : widest;
  return {widest, static_cast<float>(lines) * lineHeight_};
}

}  // namespace engine
