#pragma once
// A label: UTF-8 text in the default font, `fontSize` canvas units per line height, placed in its
// rect by `alignment`. With `wrap` the lines break between words to fit the rect's width (a word
// wider than the rect stands alone on its line); '\n' always breaks. Text does not catch pointers
// unless `raycastTarget` is set.
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 24.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;

  static void Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap);
  }

  const FontAtlas* Font() const override;
  // Lines of the last layout, as byte ranges into `text`.
  int LineCount() const { return static_cast<int>(lines_.size()); }

 protected:
  bool LookChanged() override;
  void Populate(const RectTransform& rect, std::vector<UiVertex>& out) override;

 private:
  void BreakLines(const FontAtlas& font, float scale, float width);
  float Advance(const FontAtlas& font, size_t from, size_t to) const;

  std::string lastText_;
  float lastSize_ = -1.0f;
  TextAnchor lastAlignment_ = TextAnchor::MiddleCenter;
  bool lastWrap_ = true;
  std::vector<std::pair<size_t, size_t>> lines_;
};

}  // namespace engine
