#include "engine/ui/UiFont.h"

#include <memory>

namespace engine {

const FontAtlas* UiFont::Default() {
  // Loading logs its own failure; it is tried once.
  static const std::unique_ptr<FontAtlas> font =
      FontAtlas::Load(FontAtlas::DefaultFontPath(), kAtlasPixelHeight);
  return font.get();
}

}  // namespace engine
