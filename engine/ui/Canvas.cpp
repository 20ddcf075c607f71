/*
 * Lays out a UI hierarchy and merges its graphics into few draw runs. Refresh derives the scale
 * and root rect from the window size, then Visit walks the objects parent first, placing rects and
 * collecting the enabled graphics in hierarchy order. Join turns that list into vertices and
 * batches, and is skipped when no graphic was rebuilt and the list is the same as last time.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWorld.h"

namespace engine {

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  // The negated comparisons also catch NaN, so bad sizes give scale 1 and the logarithms see
  // positive ratios. For 1280x360 against 640x360 the logs are 1 and 0, and match 0.5 gives 2^0.5,
  // about 1.41.
  if (!(reference.x > 0.0f) || !(reference.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) return 1.0f;
  // Blending the logarithms treats halving and doubling alike, so match 0.5 sits between them.
  const float w = std::log2(screen.x / reference.x);
  const float h = std::log2(screen.y / reference.y);
  return std::exp2(Mathf::LerpUnclamped(w, h, Mathf::Clamp01(match)));
}

void Canvas::OnEnable() {
  UiWorld::Get().canvases.Add(this, listSlot_);
  // No real window width equals -1, so the next Refresh recomputes the scale and root rect.
  lastWidth_ = -1;  // lay everything out afresh
}

void Canvas::OnDisable() { UiWorld::Get().canvases.Remove(listSlot_); }

void Canvas::Refresh(int screenWidth, int screenHeight) {
  const bool rootChanged = screenWidth != lastWidth_ || screenHeight != lastHeight_ ||
                           referenceResolution != lastReference_ || matchWidthOrHeight != lastMatch_ ||
                           minScaleFactor != lastMinScale_;
  if (rootChanged) {
    lastWidth_ = screenWidth;
    lastHeight_ = screenHeight;
    lastReference_ = referenceResolution;
    lastMatch_ = matchWidthOrHeight;
    lastMinScale_ = minScaleFactor;
    const Vector2 screen{static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    // With reference 1280x720 and a floor of 1, a 640x360 window would fit at 0.5 but is held at
    // 1, so the canvas spans only 640x360 units.
    scale_ = std::max(ScaleFor(screen, referenceResolution, matchWidthOrHeight), minScaleFactor);
    const Vector2 size = screen / scale_;
    rootRect_ = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    rootToScreen_ = Affine2D::TRS(screen * 0.5f, 0.0f, {scale_, scale_});
  }
  // Visit does not lay out the owner, so its rect gets its values here, on every refresh, which
  // also covers a rect added since the last one.
  if (RectTransform* own = GetComponent<RectTransform>()) own->SetDriven(rootRect_, rootToScreen_);

  // Swapping keeps the last list for the comparison below and reuses both buffers.
  previousGraphics_.swap(graphics_);
  graphics_.clear();
  changed_ = false;
  lastRebuilds_ = 0;
  Visit(Owner(), rootRect_, rootToScreen_);
  // The list comparison catches graphics that were removed, disabled or reordered without any
  // rebuild.
  if (changed_ || graphics_ != previousGraphics_) Join();
}

namespace {

// The object's rect, usually its first component.
RectTransform* FindRect(const SceneObject& object) {
  for (size_t i = 0; i < object.ComponentCount(); ++i)
    if (auto* rt = dynamic_cast<RectTransform*>(object.ComponentAt(i))) return rt;
  return nullptr;
}

}  // namespace

void Canvas::Visit(SceneObject& object, const Rect& parentRect, const Affine2D& parentToScreen) {
  if (!object.ActiveInHierarchy()) return;
  RectTransform* rt = FindRect(object);
  if (!rt) {
    // No rect of its own: the children lay out in the parent's.
    for (size_t i = 0; i < object.ComponentCount(); ++i)
      if (auto* nested = dynamic_cast<Canvas*>(object.ComponentAt(i));
          nested && nested != this && nested->IsActiveAndEnabled())
        return;
    for (size_t i = 0; i < object.ChildCount(); ++i) Visit(*object.Child(i), parentRect, parentToScreen);
    return;
  }
  // The cached casts hold only while the component ids match in number and order; adding, removing
  // or replacing a component rebuilds them.
  RectTransform::Parts& parts = rt->parts_;
  bool same = parts.ids.size() == object.ComponentCount();
  for (size_t i = 0; same && i < parts.ids.size(); ++i) same = object.ComponentAt(i)->Id() == parts.ids[i];
  if (!same) {
    parts.ids.clear();
    parts.graphics.clear();
    parts.nestedCanvas = false;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
      Component* c = object.ComponentAt(i);
      parts.ids.push_back(c->Id());
      if (auto* g = dynamic_cast<Graphic*>(c)) parts.graphics.push_back(g);
      if (dynamic_cast<Canvas*>(c) && c != this) parts.nestedCanvas = true;
    }
  }
  // An enabled nested canvas is its own root, so its subtree is left to it. Enabling does not
  // alter the ids, so that state is tested live and not cached.
  if (parts.nestedCanvas && &object != &Owner())
    for (size_t i = 0; i < object.ComponentCount(); ++i)
      if (auto* nested = dynamic_cast<Canvas*>(object.ComponentAt(i)); nested && nested->IsActiveAndEnabled())
        return;

  // Layout must come before the graphics' Refresh, which reads this rect, and before the children,
  // which are placed inside it.
  if (&object != &Owner()) rt->Layout(parentRect, parentToScreen);
  for (Graphic* g : parts.graphics) {
    if (!g->IsActiveAndEnabled()) continue;
    graphics_.push_back(g);
    if (g->Refresh(*rt)) {
      changed_ = true;
      ++lastRebuilds_;
    }
  }
  for (size_t i = 0; i < object.ChildCount(); ++i)
    Visit(*object.Child(i), rt->LocalRect(), rt->LocalToScreen());
}

// Two separate panels of one texture, each with a label in one font, get levels 0 and 1: four
// elements, two runs.
void Canvas::Join() {
  // Levels: an element sits one level above any earlier overlapping element of another texture
  // (the same level for the same texture, where hierarchy order inside the run keeps it on top).
  items_.clear();
  for (size_t i = 0; i < graphics_.size(); ++i) {
    const Graphic* g = graphics_[i];
    const std::vector<UiVertex>& v = g->Vertices();
    if (v.empty()) continue;
    const FontAtlas* font = g->Font();
    const Rect& b = g->ScreenBounds();
    DrawItem item{g,
                  font ? nullptr : g->MainTexture(),
                  font,
                  0,
                  static_cast<int>(i),
                  b.XMin(),
                  b.YMin(),
                  b.XMax(),
                  b.YMax()};
    // Touching edges do not count as overlap. Each item is compared with all earlier ones, so the
    // cost grows with the square of the count.
    for (const DrawItem& other : items_) {
      if (other.xMax <= item.xMin || other.xMin >= item.xMax || other.yMax <= item.yMin ||
          other.yMin >= item.yMax)
        continue;
      const bool same = other.font == item.font && other.texture == item.texture;
      item.depth = Mathf::Max(item.depth, other.depth + (same ? 0 : 1));
    }
    items_.push_back(item);
  }
  // Items on one level with different textures or fonts never overlap, so their order is free;
  // std::less gives unrelated pointers a consistent one. The index comes last to keep hierarchy
  // order within a run.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.font != b.font) return std::less<const FontAtlas*>()(a.font, b.font);
    if (a.texture != b.texture) return std::less<const Texture*>()(a.texture, b.texture);
    return a.index < b.index;
  });

  vertices_.clear();
  batches_.clear();
  for (const DrawItem& item : items_) {
    const std::vector<UiVertex>& v = item.graphic->Vertices();
    // Depth is not compared, so a run continues into the next level when texture and font stay the
    // same.
    if (batches_.empty() || batches_.back().texture != item.texture || batches_.back().font != item.font)
      batches_.push_back({item.texture, item.font, static_cast<int>(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), v.begin(), v.end());
    batches_.back().vertexCount += static_cast<int>(v.size());
  }
  ++geometryVersion_;
}

}  // namespace engine
