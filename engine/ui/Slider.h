#pragma once
// A value between minValue and maxValue picked along a horizontal track (left = min). Pressing the
// track jumps to that point and dragging follows the pointer; the value is clamped and, with
// `wholeNumbers`, rounded. `fillRect` stretches from the left of its parent to the value, the
// `handleRect` sits at it; the pointer maps over the fill's parent (the fill area), else the
// handle's parent, else the slider's own rect. `onValueChanged` runs when the value changes.
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event<float> onValueChanged;

  static void Describe(TypeBuilder<Slider>& t) {
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
  }

  // Clamps (and rounds), moves the fill and handle, and tells the listeners when it changed.
  void SetValue(float v);
  // 0..1 along the track.
  float NormalizedValue() const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEnable() override;
  void LateFrame() override;

 private:
  float Clamped(float v) const;
  void FollowPointer(Vector2 screen);
  void UpdateVisuals();
};

}  // namespace engine
