#include "ui/MobileStickUI.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace Zavrin {

namespace {

float AxisValue(float p, float deadZone, float maxRadius) {
  if (std::fabs(p) <= deadZone) return 0;
  // The sum, not the difference: the stick never quite reaches 1, as players of the game know it.
  return (p - deadZone * engine::Mathf::Sign(p)) / (maxRadius + deadZone);
}

}  // namespace

void MobileStickUI::OnStart() {
  if (StickIcon) StickImageRectTR = StickIcon->GetRectTransform();
  canvas_ = GetComponentInParent<engine::Canvas>();
}

void MobileStickUI::OnDisable() {
  isPressed_ = false;
  inputValue_ = {0, 0};
}

void MobileStickUI::OnBeginDrag(const engine::PointerEventData&) { isPressed_ = true; }

void MobileStickUI::OnDrag(const engine::PointerEventData& data) {
  // The finger moves in window pixels, the knob in canvas units: under the finger on any screen.
  const float scale = canvas_ ? canvas_->ScaleFactor() : 1.0f;
  engine::Vector2 p = StickPos + (scale > 0 ? data.delta / scale : data.delta);
  const float length = std::sqrt(p.x * p.x + p.y * p.y);
  if (length > MaxRadius) p = p * (MaxRadius / length);
  StickPos = p;
  inputValue_ = {AxisValue(p.x, DeadZone, MaxRadius), AxisValue(p.y, DeadZone, MaxRadius)};
  if (StickImageRectTR) StickImageRectTR->anchoredPosition = p;
}

void MobileStickUI::OnEndDrag(const engine::PointerEventData&) {
  isPressed_ = false;
  StickPos = {0, 0};
  inputValue_ = {0, 0};
  if (StickImageRectTR) StickImageRectTR->anchoredPosition = {0, 0};
}

}  // namespace Zavrin
