#pragma once
// The root of a screen-space UI: its rect is the window, in canvas units that keep the layout the
// same at any resolution. The scale blends (in log space) between fitting the reference width
// (matchWidthOrHeight 0) and the reference height (1). Canvases draw over the 3-D scene in
// `sortOrder` (higher on top); inside one, the hierarchy decides: parents under children, earlier
// siblings under later ones. A canvas lower in another canvas's hierarchy is its own root.
// Draw runs are grouped by texture where that cannot change the picture: an element only has to
// follow the earlier elements it overlaps, so non-overlapping ones of the same texture share a run.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Affine2D.h"

namespace engine {

class FontAtlas;
class Texture;

class Graphic;
class SceneObject;

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.0f;
  // Window pixels per canvas unit never drop below this (0: no floor), so text meant to be read
  // stays readable in a small window; the canvas then spans fewer units than its reference.
  float minScaleFactor = 0.0f;
  int sortOrder = 0;

  static void Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("minScaleFactor", &Canvas::minScaleFactor)
        .Field("sortOrder", &Canvas::sortOrder);
  }

  // Window pixels per canvas unit for a window of `screen` pixels.
  static float ScaleFor(Vector2 screen, Vector2 reference, float match);
  float ScaleFactor() const { return scale_; }
  // The canvas rect in canvas units (centred on its pivot) and its map to window pixels.
  const Rect& RootRect() const { return rootRect_; }

  // Lays out what changed, rebuilds the geometry of what changed, and re-joins the canvas's
  // triangles when anything did. No allocation once the buffers have grown.
  void Refresh(int screenWidth, int screenHeight);
  // Drawn graphics in draw order (bottom first), as of the last refresh.
  const std::vector<Graphic*>& Graphics() const { return graphics_; }
  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  const std::vector<UiBatch>& Batches() const { return batches_; }
  // Bumps whenever the triangles changed.
  uint64_t GeometryVersion() const { return geometryVersion_; }
  // Graphics whose geometry was rebuilt in the last refresh.
  int LastRebuildCount() const { return lastRebuilds_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Visit(SceneObject& object, const Rect& parentRect, const Affine2D& parentToScreen);
  void Join();
  struct DrawItem {
    const Graphic* graphic;
    const Texture* texture;
    const FontAtlas* font;
    int depth;  // draw level: above everything earlier it overlaps with another texture
    int index;  // hierarchy order
    float xMin, yMin, xMax, yMax;
  };

  int32_t listSlot_ = -1;
  float scale_ = 1.0f;
  Rect rootRect_;
  Affine2D rootToScreen_;
  int lastWidth_ = -1, lastHeight_ = -1;
  Vector2 lastReference_;
  float lastMatch_ = -1.0f;
  float lastMinScale_ = -1.0f;
  std::vector<Graphic*> graphics_;
  std::vector<Graphic*> previousGraphics_;
  std::vector<DrawItem> items_;
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  uint64_t geometryVersion_ = 0;
  int lastRebuilds_ = 0;
  bool changed_ = false;
};

}  // namespace engine
