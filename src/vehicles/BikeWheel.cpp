/*
 * Spins a wheel's visual object by the wheel's RPM in the late frame while its vehicle is visible,
 * and shifts that object along with the base wheel when damage moves it. Restoring puts it back at
 * the local position stored by OnStart, which must therefore run before the first damage.
 */
#include "vehicles/BikeWheel.h"

#include <cmath>

#include "engine/core/Quaternion.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "vehicles/VehicleController.h"

namespace Zavrin {

namespace {
constexpr float kSpinFactor = 6.28f;  // rpm x seconds -> degrees of visual spin, as on the cars
}

void BikeWheel::OnStart() {
  if (const engine::SceneObject* view = WheelView.Get()) StartLocalPos = view->LocalPosition();
}

void BikeWheel::LateFrame() {
  VehicleController* vehicle = Vehicle();
  engine::SceneObject* view = WheelView.Get();
  if (!vehicle || !view || !vehicle->VehicleIsVisible()) return;
  ReadPose();
  const float spin = RPM() * engine::Time::DeltaTime() * kSpinFactor;
  // A NaN or infinite step is dropped, since the angle accumulates and would stay broken from then
  // on.
  if (std::isfinite(spin)) CurrentRotateAngle = std::fmod(CurrentRotateAngle + spin, 360.0f);
  view->SetLocalRotation(engine::Quaternion::AngleAxis(CurrentRotateAngle, engine::Vector3::Right()));
}

void BikeWheel::RestoreObject() {
  Wheel::RestoreObject();
  if (engine::SceneObject* view = WheelView.Get()) view->SetLocalPosition(StartLocalPos);
}

void BikeWheel::MoveObject(const engine::Vector3& damageVelocity) {
  Wheel::MoveObject(damageVelocity);
  if (engine::SceneObject* view = WheelView.Get())
    view->SetLocalPosition(view->LocalPosition() + damageVelocity);
}

}  // namespace Zavrin
