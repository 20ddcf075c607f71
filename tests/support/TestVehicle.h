#pragma once
// A plain four-wheel vehicle for physics tests and benchmarks: a 1,200 kg box on four wheel
// colliders, front wheels steering, rear wheels driven.
#include <array>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"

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
constexpr float kTestVehicleRideHeight = 0.3f + 0.3f * 0.5f + 0.33f;

inline TestVehicle CreateTestVehicle(engine::Scene& scene, const engine::Vector3& position,
                                     const engine::Quaternion& rotation = engine::Quaternion::Identity()) {
  engine::Runtime& runtime = scene.GetRuntime();
  runtime.BeginConstruction();
  TestVehicle v;
  v.root = scene.CreateObject("vehicle");
  v.root->SetPositionAndRotation(position, rotation);
  v.body = v.root->AddComponent<engine::RigidBody>();
  v.body->mass = 1200;
  v.body->allowSleeping = false;
  v.body->angularDrag = 0.05f;
  auto* box = v.root->AddComponent<engine::BoxCollider>();
  box->size = {1.8f, 1.0f, 4.2f};
  const engine::Vector3 tops[4] = {
      {-0.8f, -0.3f, 1.35f}, {0.8f, -0.3f, 1.35f}, {-0.8f, -0.3f, -1.35f}, {0.8f, -0.3f, -1.35f}};
  const char* names[4] = {"wheel FL", "wheel FR", "wheel RL", "wheel RR"};
  for (int i = 0; i < 4; ++i) {
    auto* o = scene.CreateObject(names[i], v.root);
    o->SetLocalPosition(tops[i]);
    auto* w = o->AddComponent<engine::WheelCollider>();
    w->radius = 0.33f;
    w->mass = 20;
    w->suspensionDistance = 0.3f;
    w->suspensionSpring = {35000, 6000, 0.5f};
    v.wheels[i] = w;
  }
  runtime.EndConstruction();
  return v;
}

}  // namespace test
