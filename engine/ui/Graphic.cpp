/*
 * Keeps a UI element's triangles in window pixels and rebuilds them only on a change. Refresh
 * compares colour, look and layout version with the last build, has the derived class's Populate
 * fill the vertices, then maps them to the screen and measures their bounds. The two Add helpers
 * append plain triangle lists for Populate to use.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Color Graphic::DrawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

RectTransform* Graphic::GetRectTransform() const { return Owner().GetComponent<RectTransform>(); }

bool Graphic::Refresh(const RectTransform& rect) {
  const Color c = DrawColor();
  const bool colorChanged =
      !(c.r == lastColor_.r && c.g == lastColor_.g && c.b == lastColor_.b && c.a == lastColor_.a);
  // Called before the test below, not inside it: it also records the new state, and skipping it on
  // a dirty frame would cause a second rebuild later.
  const bool look = LookChanged();
  if (!dirty_ && !colorChanged && !look && lastLayout_ == rect.LayoutVersion()) return false;
  dirty_ = false;
  lastColor_ = c;
  lastLayout_ = rect.LayoutVersion();
  vertices_.clear();
  Populate(rect, vertices_);
  // Populate works in the rect's own space; the canvas draws window pixels.
  const Affine2D& m = rect.LocalToScreen();
  // Starts inverted so the first vertex sets both corners.
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (UiVertex& v : vertices_) {
    const Vector2 p = m.Apply({v.x, v.y});
    v.x = p.x;
    v.y = p.y;
    lo = Vector2::Min(lo, p);
    hi = Vector2::Max(hi, p);
  }
  bounds_ = vertices_.empty() ? engine::Rect{} : engine::Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
  ++rebuilds_;
  return true;
}

// Two triangles sharing the bl-tr diagonal, six vertices in all.
void Graphic::AddQuad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0,
                      float u1, float v1, const Color& c) {
  const UiVertex bl{x0, y0, u0, v1, c.r, c.g, c.b, c.a};
  const UiVertex tl{x0, y1, u0, v0, c.r, c.g, c.b, c.a};
  const UiVertex tr{x1, y1, u1, v0, c.r, c.g, c.b, c.a};
  const UiVertex br{x1, y0, u1, v1, c.r, c.g, c.b, c.a};
  out.push_back(bl);
  out.push_back(tl);
  out.push_back(tr);
  out.push_back(bl);
  out.push_back(tr);
  out.push_back(br);
}

void Graphic::AddTriangle(std::vector<UiVertex>& out, const Vector2 p[3], const Vector2 uv[3],
                          const Color& c) {
  for (int i = 0; i < 3; ++i) out.push_back({p[i].x, p[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
}

}  // namespace engine
