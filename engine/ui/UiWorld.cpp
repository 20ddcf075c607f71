/*
 * Lays out canvases and serves the joined result to the renderer and to pointer lookups. Refresh
 * fills one shared vector with the canvases sorted back to front and updates them; both raycasts
 * walk it backwards, and BuildUiDrawList walks it forwards. The joined list is cached and rebuilt
 * only when the canvas order or a geometry version differs from the last join.
 */
#include "engine/ui/UiWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiWorld& UiWorld::Get() {
  static UiWorld* world = [] {
    static UiWorld w;
    // Takes the draw source slot only when it is empty, so a source installed earlier stays in
    // place.
    if (!UiDrawSource::Current()) UiDrawSource::SetCurrent(&w);
    return &w;
  }();
  return *world;
}

Vector2 UiWorld::ScreenSize() const {
  // Both sides must be known; a screen of 800 by 0 falls back to the last drawn size.
  if (screenWidth_ > 0 && screenHeight_ > 0)
    return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)};
  return {static_cast<float>(drawnWidth_), static_cast<float>(drawnHeight_)};
}

void UiWorld::SetScreenSize(int width, int height) {
  screenWidth_ = width > 0 ? width : 0;
  screenHeight_ = height > 0 ? height : 0;
}

// The returned reference is to the shared vector, which the next Refresh or raycast refills.
const std::vector<Canvas*>& UiWorld::Refresh() {
  const Vector2 s = ScreenSize();
  return Refresh(static_cast<int>(s.x), static_cast<int>(s.y));
}

const std::vector<Canvas*>& UiWorld::Refresh(int screenWidth, int screenHeight) {
  sorted_.clear();
  for (Canvas* c : canvases) sorted_.push_back(c);
  // Lower sort orders first; equal ones keep the order they came alive in. Insertion sort: a few
  // canvases, and it never allocates.
  for (size_t i = 1; i < sorted_.size(); ++i)
    for (size_t k = i; k > 0 && sorted_[k - 1]->sortOrder > sorted_[k]->sortOrder; --k)
      std::swap(sorted_[k - 1], sorted_[k]);
  for (Canvas* c : sorted_) c->Refresh(screenWidth, screenHeight);
  return sorted_;
}

// The flags are tested before the rect, and a graphic without a RectTransform is never hit.
bool UiWorld::Hits(const Graphic& g, Vector2 screen) const {
  if (!g.raycastTarget || !g.IsActiveAndEnabled()) return false;
  const RectTransform* rt = g.GetRectTransform();
  return rt && rt->ContainsScreenPoint(screen);
}

// Refreshes first, so hits are tested against current layout. Both loops run backwards because
// what is drawn last lies on top.
void UiWorld::RaycastAll(Vector2 screen, std::vector<Graphic*>& out) {
  out.clear();
  const std::vector<Canvas*>& order = Refresh();
  for (size_t c = order.size(); c-- > 0;) {
    const std::vector<Graphic*>& graphics = order[c]->Graphics();
    for (size_t i = graphics.size(); i-- > 0;)
      if (Hits(*graphics[i], screen)) out.push_back(graphics[i]);
  }
}

Graphic* UiWorld::RaycastTop(Vector2 screen) {
  const std::vector<Canvas*>& order = Refresh();
  for (size_t c = order.size(); c-- > 0;) {
    const std::vector<Graphic*>& graphics = order[c]->Graphics();
    for (size_t i = graphics.size(); i-- > 0;)
      if (Hits(*graphics[i], screen)) return graphics[i];
  }
  return nullptr;
}

const UiDrawList* UiWorld::BuildUiDrawList(int targetWidth, int targetHeight) {
  // The UI lives in the pointer's space, the application's screen; the draw list says which size
  // that is and the renderer maps it onto its target. Without a known screen, the target it is.
  drawnWidth_ = targetWidth;
  drawnHeight_ = targetHeight;
  const Vector2 screen = ScreenSize();
  const int screenWidth = static_cast<int>(screen.x), screenHeight = static_cast<int>(screen.y);
  const std::vector<Canvas*>& order = Refresh(screenWidth, screenHeight);
  if (order.empty()) return nullptr;
  // Re-join only when a canvas's triangles or the canvas order changed.
  bool same = order.size() == joinedCanvases_.size();
  for (size_t i = 0; same && i < order.size(); ++i)
    same = joinedCanvases_[i] == order[i] && joinedVersions_[i] == order[i]->GeometryVersion();
  // Set even when the join is reused: the size can change while the versions stay equal.
  list_.screenWidth = screenWidth;
  list_.screenHeight = screenHeight;
  if (same) return &list_;
  joinedCanvases_.clear();
  joinedVersions_.clear();
  list_.vertices.clear();
  list_.batches.clear();
  for (const Canvas* c : order) {
    joinedCanvases_.push_back(c);
    joinedVersions_.push_back(c->GeometryVersion());
    const int base = static_cast<int>(list_.vertices.size());
    list_.vertices.insert(list_.vertices.end(), c->Vertices().begin(), c->Vertices().end());
    // A copy, so shifting firstVertex leaves the canvas's own batch untouched. With 6 vertices
    // already joined, a batch starting at 0 now starts at 6.
    for (UiBatch b : c->Batches()) {
      b.firstVertex += base;
      UiBatch* last = list_.batches.empty() ? nullptr : &list_.batches.back();
      // Only adjacent vertex runs with equal texture and font merge, which keeps the draw order:
      // 0..5 followed by 12 vertices from 6 becomes one batch of 18.
      if (last && last->texture == b.texture && last->font == b.font &&
          last->firstVertex + last->vertexCount == b.firstVertex) {
        last->vertexCount += b.vertexCount;
      } else {
        list_.batches.push_back(b);
      }
    }
  }
  return &list_;
}

}  // namespace engine
