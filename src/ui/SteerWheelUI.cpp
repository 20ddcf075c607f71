/*
 * Turns finger movement into a wheel angle and a steering value. Pointer down records a starting
 * vector, each pressed frame adds the angle swept since the last one, and unpressed frames ease
 * the angle back. The angle then rotates the widget and feeds the value that HorizontalControl
 * returns.
 */
#include "ui/SteerWheelUI.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InputHelper.h"
#include "vehicles/CarController.h"

namespace Zavrin::UI {

namespace {

// Degrees from `from` to `to`, positive counter-clockwise (y up).
float SignedAngle(engine::Vector2 from, engine::Vector2 to) {
  const float lengths = std::sqrt((from.x * from.x + from.y * from.y) * (to.x * to.x + to.y * to.y));
  if (lengths < 1e-15f) return 0;
  // Rounding can push the ratio just past 1, where acos gives NaN, and that would stay in the
  // accumulated wheel angle.
  const float cosine = engine::Mathf::Clamp((from.x * to.x + from.y * to.y) / lengths, -1.0f, 1.0f);
  const float angle = std::acos(cosine) * engine::Mathf::Rad2Deg;
  return from.x * to.y - from.y * to.x < 0 ? -angle : angle;
}

}  // namespace

engine::Vector2 SteerWheelUI::WheelScreenPosition() const {
  const engine::RectTransform* rect = GetComponent<engine::RectTransform>();
  return rect ? rect->ScreenPoint({0, 0}) : engine::Vector2{0, 0};
}

void SteerWheelUI::OnPointerDown(const engine::PointerEventData& data) {
  WheelIsPressed = true;
  // Same direction as the vector in PerFrame, centre minus finger; the opposite one would add a
  // half turn on the first frame.
  PrevTouchPos = WheelScreenPosition() - data.position;
}

void SteerWheelUI::OnPointerUp(const engine::PointerEventData&) { WheelIsPressed = false; }

void SteerWheelUI::PerFrame() {
  const CarController* car = Car();
  const bool help = car && car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1;
  const float h = help ? car->VelocityAngle() / 90 : 0.0f;

  if (WheelIsPressed) {
    const engine::Vector2 centre = WheelScreenPosition();
    const engine::Vector2 v = centre - InputHelper::GetNearestTouchPosition(centre);
    CurrentSteerAngle = engine::Mathf::Clamp(CurrentSteerAngle + SignedAngle(PrevTouchPos, v),
                                             -MaxSteerWheelAngle, MaxSteerWheelAngle);
    PrevTouchPos = v;
  } else {
    CurrentSteerAngle = engine::Mathf::MoveTowards(CurrentSteerAngle, help ? h * MaxSteerWheelAngle : 0.0f,
                                                   SteerWheelToDefaultSpeed * engine::Time::DeltaTime());
  }
  if (engine::RectTransform* rect = GetComponent<engine::RectTransform>()) rect->rotation = CurrentSteerAngle;
  // Without help, 90 of 180 degrees gives -0.5, half left. With help, the two terms cancel once a
  // released wheel settles at h times the maximum.
  const float turn = MaxSteerWheelAngle != 0 ? -CurrentSteerAngle / MaxSteerWheelAngle : 0.0f;
  horizontalControl_ = engine::Mathf::Clamp(turn + (help ? h : 0.0f), -1.0f, 1.0f);
}

}  // namespace Zavrin::UI
