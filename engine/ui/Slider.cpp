/*
 * Maps a pointer position to a value and the value back to the anchors of the fill and handle.
 * Presses, drags and code calls meet in SetValue, which clamps, redraws and then notifies.
 * LateFrame repeats the clamp and the redraw for values written straight into the field.
 */
#include "engine/ui/Slider.h"

#include "engine/core/SceneObject.h"

namespace engine {

float Slider::Clamped(float v) const {
  // The limits may be given in reverse, so they are sorted before clamping.
  const float lo = Mathf::Min(minValue, maxValue), hi = Mathf::Max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? Mathf::Round(v) : v;
}

float Slider::NormalizedValue() const {
  // The span keeps its sign, so a reversed track works: from 10 to 0, a value of 2.5 gives -7.5 /
  // -10 = 0.75. A near-zero span returns 0 rather than dividing.
  const float span = maxValue - minValue;
  return Mathf::Abs(span) < 1e-12f ? 0.0f : Mathf::Clamp01((value - minValue) / span);
}

void Slider::SetValue(float v) {
  const float next = Clamped(v);
  const bool changed = next != value;
  value = next;
  UpdateVisuals();
  // Listeners run last, so they see the new value with the anchors already moved.
  if (changed) onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = t;
  }
  if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::FollowPointer(Vector2 screen) {
  const RectTransform* area = nullptr;
  if (RectTransform* fill = fillRect.Get())
    if (SceneObject* parent = fill->Owner().Parent()) area = parent->GetComponent<RectTransform>();
  if (!area)
    if (RectTransform* handle = handleRect.Get())
      if (SceneObject* parent = handle->Owner().Parent()) area = parent->GetComponent<RectTransform>();
  if (!area) area = GetComponent<RectTransform>();
  // Written as a negated test so that a NaN width is refused as well as zero, before the division
  // below.
  if (!area || !(area->LocalRect().width > 0.0f)) return;
  const Vector2 local = area->ScreenToLocal(screen);
  const Rect& r = area->LocalRect();
  // On a rect from -50 to 50, a local x of 20 gives 0.7, which is 7 in a range of 0 to 10.
  const float t = Mathf::Clamp01((local.x - r.XMin()) / r.width);
  SetValue(Mathf::LerpUnclamped(minValue, maxValue, t));
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (interactable && data.button == 0) FollowPointer(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
  if (interactable && data.button == 0) FollowPointer(data.position);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Corrects the starting value without telling the listeners.
  value = Clamped(value);
  UpdateVisuals();
}

void Slider::LateFrame() {
  Selectable::LateFrame();
  // Code (or a loaded file) may have written the value straight into the field.
  const float v = Clamped(value);
  if (v != value) {
    value = v;
    onValueChanged.Invoke(value);
  }
  UpdateVisuals();
}

}  // namespace engine
