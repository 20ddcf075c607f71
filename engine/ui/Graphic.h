#pragma once
// Something a canvas draws: a rect's worth of coloured, maybe textured, triangles. The geometry is
// kept and rebuilt only when the element's look or its rect changed. `raycastTarget` says whether
// the element catches pointers (a label over a button usually does not need to). Selectables tint
// their target graphic with `SetTint` (their colour transitions), on top of `color`.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  static void Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }

  void SetTint(const Color& tint) { tint_ = tint; }
  const Color& Tint() const { return tint_; }
  // The colour the geometry carries: colour times tint.
  Color DrawColor() const;
  // Forces a rebuild on the next refresh (for changes the element cannot see, e.g. a texture's pixels).
  void SetDirty() { dirty_ = true; }

  RectTransform* GetRectTransform() const;
  // Screen-space triangles from the last refresh.
  const std::vector<UiVertex>& Vertices() const { return vertices_; }
  // The window-pixel box around them (empty when there are none).
  const engine::Rect& ScreenBounds() const { return bounds_; }
  virtual const class Texture* MainTexture() const { return nullptr; }
  virtual const class FontAtlas* Font() const { return nullptr; }
  // Rebuilds the geometry if the look or the rect changed since the last time; true when it did.
  bool Refresh(const RectTransform& rect);
  int RebuildCount() const { return rebuilds_; }

  void OnEnable() override { dirty_ = true; }

 protected:
  // True when a field of the derived type changed since the last call (and remembers the new state).
  virtual bool LookChanged() { return false; }
  // Appends the element's triangles in its own rect space; Refresh maps them to the screen.
  virtual void Populate(const RectTransform& rect, std::vector<UiVertex>& out) = 0;
  // Helpers for Populate: a quad from the rect's local corners x0..x1, y0..y1 with uv u0..u1, v0..v1
  // (v0 at y1, the top), one triangle.
  static void AddQuad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, const Color& c);
  static void AddTriangle(std::vector<UiVertex>& out, const Vector2 p[3], const Vector2 uv[3],
                          const Color& c);

 private:
  std::vector<UiVertex> vertices_;
  engine::Rect bounds_;
  Color tint_ = Color::White();
  Color lastColor_{-1.0f, -1.0f, -1.0f, -1.0f};
  uint64_t lastLayout_ = 0;
  bool dirty_ = true;
  int rebuilds_ = 0;
};

}  // namespace engine
