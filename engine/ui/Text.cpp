/*
 * Breaks a UTF-8 string into lines and emits one textured quad per visible glyph, in the rect's
 * own space. Populate has BreakLines fill lines_ with byte ranges, then measures each range with
 * Advance to align it and walks it again to place the glyphs. Characters without a glyph take no
 * width in any of these passes, so measuring and drawing agree.
 */
#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFont.h"

namespace engine {

const FontAtlas* Text::Font() const { return UiFont::Default(); }

bool Text::LookChanged() {
  if (text == lastText_ && fontSize == lastSize_ && alignment == lastAlignment_ && wrap == lastWrap_)
    return false;
  lastText_ = text;
  lastSize_ = fontSize;
  lastAlignment_ = alignment;
  lastWrap_ = wrap;
  return true;
}

// The sum is in atlas pixels; callers multiply it by their scale.
float Text::Advance(const FontAtlas& font, size_t from, size_t to) const {
  float width = 0.0f;
  for (size_t i = from; i < to;) {
    const FontAtlas::Glyph* g = font.Find(FontAtlas::NextCodepoint(text, i));
    if (g) width += g->advance;
  }
  return width;
}

void Text::BreakLines(const FontAtlas& font, float scale, float width) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  lines_.clear();
  size_t lineStart = 0, lastSpace = kNone;
  float lineWidth = 0.0f;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      lines_.push_back({lineStart, i});
      lineStart = ++i;
      lastSpace = kNone;
      lineWidth = 0.0f;
      continue;
    }
    size_t next = i;
    const uint32_t cp = FontAtlas::NextCodepoint(text, next);
    const FontAtlas::Glyph* g = font.Find(cp);
    const float advance = g ? g->advance * scale : 0.0f;
    // Break at the last space when this glyph would cross the edge; a lone long word overflows.
    if (wrap && cp != ' ' && lineWidth + advance > width && lastSpace != kNone) {
      lines_.push_back({lineStart, lastSpace});
      lineStart = lastSpace + 1;
      lastSpace = kNone;
      // The word already begun moves to the new line, so its width is measured again: with
      // advances of 10 and a width of 45, "ab cd" breaks at d, c is carried over as 10 and d makes
      // it 20.
      lineWidth = Advance(font, lineStart, i) * scale;
    }
    if (cp == ' ') lastSpace = i;
    lineWidth += advance;
    i = next;
  }
  lines_.push_back({lineStart, text.size()});
}

void Text::Populate(const RectTransform& rect, std::vector<UiVertex>& out) {
  const FontAtlas* font = Font();
  // The size test is written as a negation so that NaN is refused too.
  if (!font || text.empty() || !(fontSize > 0.0f)) {
    lines_.clear();
    return;
  }
  // Room for as many glyphs as the string has room for: a readout whose digits grow (99 to 100 km/h)
  // in a string that already has the room then grows no vertex buffer mid-drive.
  out.reserve(6 * text.capacity());
  const engine::Rect& r = rect.LocalRect();
  const float k = fontSize / font->LineHeight();  // canvas units per atlas pixel
  BreakLines(*font, k, r.width);
  const float lineHeight = font->LineHeight() * k;
  const float total = lineHeight * static_cast<float>(lines_.size());
  const int row = static_cast<int>(alignment) / 3, column = static_cast<int>(alignment) % 3;
  // Row 0 hangs the block from the top edge, row 1 centres it and any other row stands it on the
  // bottom edge: three lines of 24 in a rect from -50 to 50 start at 50, 36 or 22.
  const float top = row == 0 ? r.YMax() : row == 1 ? r.Center().y + total * 0.5f : r.YMin() + total;
  const Color c = DrawColor();
  for (size_t line = 0; line < lines_.size(); ++line) {
    const auto [from, to] = lines_[line];
    const float width = Advance(*font, from, to) * k;
    float pen = column == 0 ? r.XMin() : column == 1 ? r.Center().x - width * 0.5f : r.XMax() - width;
    const float baseline = top - static_cast<float>(line) * lineHeight - font->Ascent() * k;
    for (size_t i = from; i < to;) {
      const FontAtlas::Glyph* g = font->Find(FontAtlas::NextCodepoint(text, i));
      if (!g) continue;
      if (g->width > 0.0f && g->height > 0.0f) {
        const float x0 = pen + g->xOffset * k, x1 = x0 + g->width * k;
        // A glyph whose top lies above the baseline has a negative yOffset, so subtracting it
        // moves up.
        const float y1 = baseline - g->yOffset * k, y0 = y1 - g->height * k;  // the atlas runs downwards
        AddQuad(out, x0, y0, x1, y1, g->u0, g->v0, g->u1, g->v1, c);
      }
      pen += g->advance * k;
    }
  }
}

}  // namespace engine
