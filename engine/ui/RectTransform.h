#pragma once
// Where a UI element sits: a rectangle laid out inside its parent's rectangle. The anchors are
// fractions of the parent rect (equal anchors pin a point, different ones stretch), `sizeDelta` is
// the size beyond the anchors' span, `anchoredPosition` moves the pivot from its anchor point, and
// rotation (degrees, counter-clockwise) and scale turn the rect about its pivot. Units are canvas
// units: window pixels divided by the canvas scale. Layout runs from the canvas down the hierarchy
// and only redoes what changed; a UI object's SceneObject pose is not used.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Rect.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Affine2D.h"

namespace engine {

class Graphic;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};
  float rotation = 0.0f;
  Vector2 scale{1.0f, 1.0f};

  static void Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("rotation", &RectTransform::rotation)
        .Field("scale", &RectTransform::scale);
  }

  // Pins the rect to one anchor point with a size (the common "fixed box" set-up).
  void SetAnchored(Vector2 anchor, Vector2 pivotPoint, Vector2 position, Vector2 size);
  // Fills the parent, inset by `inset` on every side.
  void Stretch(float inset = 0.0f);

  // The results of the last layout. The rect is in the element's own space, its origin the pivot.
  const Rect& LocalRect() const { return rect_; }
  const Affine2D& LocalToScreen() const { return toScreen_; }
  Vector2 ScreenPoint(Vector2 local) const { return toScreen_.Apply(local); }
  Vector2 ScreenToLocal(Vector2 screen) const { return toScreen_.Unapply(screen); }
  // Corners in window pixels: bottom-left, top-left, top-right, bottom-right.
  void ScreenCorners(Vector2 out[4]) const;
  bool ContainsScreenPoint(Vector2 screen) const { return rect_.Contains(ScreenToLocal(screen)); }
  // Bumps whenever the laid-out rect or its placement on screen changed.
  uint64_t LayoutVersion() const { return layoutVersion_; }

  // Lays the rect out inside `parentRect` (the parent's own space, mapped to the screen by
  // `parentToScreen`). Recomputes only when a field or the parent's rect or placement differs from
  // the last time (so a new parent counts too); true when the result changed.
  bool Layout(const Rect& parentRect, const Affine2D& parentToScreen);
  // A canvas drives its own rect: the whole window in canvas units, centred.
  bool SetDriven(const Rect& rect, const Affine2D& toScreen);

 private:
  friend class Canvas;
  // What the canvas walk needs from this object's components, kept until they change (found by
  // their ids, so the walk does not search every component every frame).
  struct Parts {
    std::vector<ObjectId> ids;
    std::vector<Graphic*> graphics;
    bool nestedCanvas = false;
  };
  Parts parts_;

  struct Inputs {
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    float rotation;
    Vector2 scale;
    friend bool operator==(const Inputs&, const Inputs&) = default;
  };
  Inputs Current() const {
    return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, rotation, scale};
  }

  Inputs last_{};
  Rect lastParentRect_;
  Affine2D lastParentToScreen_;
  bool laidOut_ = false;
  Rect rect_;
  Affine2D toScreen_;
  uint64_t layoutVersion_ = 0;
};

}  // namespace engine
