/*
 * Turns anchors, pivot, offset and size into two cached results: a rect in the element's own space
 * and a transform from there to the screen. Layout derives both from the parent's results, so
 * parents must be laid out first, and hands them to SetDriven, which decides whether anything
 * changed. The setters only write fields; their effect appears after the next Layout.
 */
#include "engine/ui/RectTransform.h"

namespace engine {

void RectTransform::SetAnchored(Vector2 anchor, Vector2 pivotPoint, Vector2 position, Vector2 size) {
  anchorMin = anchorMax = anchor;
  pivot = pivotPoint;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0.0f, 0.0f};
  sizeDelta = {-2.0f * inset, -2.0f * inset};
}

void RectTransform::ScreenCorners(Vector2 out[4]) const {
  out[0] = ScreenPoint({rect_.XMin(), rect_.YMin()});
  out[1] = ScreenPoint({rect_.XMin(), rect_.YMax()});
  out[2] = ScreenPoint({rect_.XMax(), rect_.YMax()});
  out[3] = ScreenPoint({rect_.XMax(), rect_.YMin()});
}

bool RectTransform::Layout(const Rect& parentRect, const Affine2D& parentToScreen) {
  const Inputs now = Current();
  if (laidOut_ && now == last_ && parentRect == lastParentRect_ && parentToScreen == lastParentToScreen_)
    return false;
  last_ = now;
  lastParentRect_ = parentRect;
  lastParentToScreen_ = parentToScreen;
  laidOut_ = true;
  const Vector2 pMin = parentRect.Position();
  const Vector2 pSize = parentRect.Size();
  const Vector2 aMin = pMin + Vector2::Scale(anchorMin, pSize);
  const Vector2 aMax = pMin + Vector2::Scale(anchorMax, pSize);
  // Anchors at 0.25 and 0.75 in a parent 200 wide span 100, so a sizeDelta of 10 gives 110.
  const Vector2 size = aMax - aMin + sizeDelta;
  // The pivot's anchor point is where the pivot would sit on the anchors' span.
  const Vector2 anchorPoint = aMin + Vector2::Scale(aMax - aMin, pivot);
  const Vector2 position = anchorPoint + anchoredPosition;
  // The pivot is the origin, so rotation and scale turn about it: width 100 with pivot 0.5 runs
  // from -50 to 50.
  const Rect rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  const Affine2D toScreen = parentToScreen * Affine2D::TRS(position, rotation, scale);
  return SetDriven(rect, toScreen);
}

bool RectTransform::SetDriven(const Rect& rect, const Affine2D& toScreen) {
  laidOut_ = true;
  // Version 0 makes the first result count as a change even when it equals the defaults.
  if (rect == rect_ && toScreen == toScreen_ && layoutVersion_ != 0) return false;
  rect_ = rect;
  toScreen_ = toScreen;
  ++layoutVersion_;
  return true;
}

}  // namespace engine
