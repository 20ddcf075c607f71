#pragma once
// The reference car's bare chassis for physics tests: a 1,200 kg box on four wheel colliders, front
// wheels steering, rear wheels driven (tools/ReferenceCar.h).
#include <array>

#include "engine/core/Runtime.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "tools/ReferenceCar.h"

namespace test {

struct TestVehicle {
  engine::SceneObject* root = nullptr;
  engine::RigidBody* body = nullptr;
  std::array<engine::WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right

  void SetMotor(float torque) {
    for (int i = 2; i < 4; ++i) wheels[i]->motorTorque = torque;
  }
  void SetBrake(float torque) {
    for (auto* w : wheels) w->brakeTorque = torque;
  }
  void SetSteer(float degrees) {
    for (int i = 0; i < 2; ++i) wheels[i]->steerAngle = degrees;
  }
};

// Resting height of the body centre above flat ground for this layout.
constexpr float kTestVehicleRideHeight = Zavrin::ReferenceCarLayout::kRideHeight;

inline TestVehicle CreateTestVehicle(engine::Scene& scene, const engine::Vector3& position,
                                     const engine::Quaternion& rotation = engine::Quaternion::Identity()) {
  engine::Runtime& runtime = scene.GetRuntime();
  runtime.BeginConstruction();
  Zavrin::ReferenceCarOptions options;
  options.name = "vehicle";
  const Zavrin::ReferenceCar car = Zavrin::BuildReferenceCar(scene, position, rotation, options);
  runtime.EndConstruction();
  return {car.root, car.body, car.colliders};
}

}  // namespace test
