#pragma once
// The screen-space UI of one frame as the renderer draws it: triangles in window pixels (origin
// bottom-left, y up) with colour and texture coordinates, cut into runs that share a texture. Runs
// draw in order, alpha-blended over the 3-D scene; colours are display colours (no gamma step).
#include <vector>

namespace engine {

class FontAtlas;
class Texture;

struct UiVertex {
  float x, y;  // window pixels
  float u, v;  // v = 0 is the image's top row
  float r, g, b, a;
};

struct UiBatch {
  const Texture* texture = nullptr;  // an RGBA image, or
  const FontAtlas* font = nullptr;   // glyph coverage from a font atlas; neither: plain colour
  int firstVertex = 0;
  int vertexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;  // three per triangle
  std::vector<UiBatch> batches;
  int screenWidth = 0;
  int screenHeight = 0;
};

}  // namespace engine
