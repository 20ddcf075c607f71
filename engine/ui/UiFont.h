#pragma once
// The font UI text draws with: the default font rasterised once, at a size that stays sharp for
// the usual label sizes. Null (logged once) when the font file cannot be read; text then draws nothing.
#include "engine/render/FontAtlas.h"

namespace engine {

class UiFont {
 public:
  static constexpr float kAtlasPixelHeight = 40.0f;
  static const FontAtlas* Default();
};

}  // namespace engine
