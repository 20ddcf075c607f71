#pragma once
// A runtime with one live scene and its physics world, the log captured, and helpers to build
// floors and boxes and to run fixed steps through the real loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace physics_test {

class PhysicsTestContext : public ::testing::Test {
 protected:
  PhysicsTestContext() {
    engine::PhysicsSettings::SetProject(engine::PhysicsSettings{});
    world = engine::PhysicsWorld::For(scene);
  }

  // A static box whose top face is at height `top`.
  engine::SceneObject* CreateFloor(float top = 0.0f, engine::Vector3 size = {100.0f, 1.0f, 100.0f}) {
    engine::SceneObject* floor = scene.CreateObject("Floor");
    floor->SetPosition({0.0f, top - size.y * 0.5f, 0.0f});
    floor->AddComponent<engine::BoxCollider>()->size = size;
    return floor;
  }

  // A box body (or a static box when mass is 0).
  engine::SceneObject* CreateBox(engine::Vector3 position, engine::Vector3 size = engine::Vector3::One(),
                                 float mass = 1.0f, const std::string& name = "Box") {
    engine::SceneObject* box = scene.CreateObject(name);
    box->SetPosition(position);
    box->AddComponent<engine::BoxCollider>()->size = size;
    if (mass > 0) box->AddComponent<engine::RigidBody>()->mass = mass;
    return box;
  }

  static engine::RigidBody* Body(engine::SceneObject* o) { return o->GetComponent<engine::RigidBody>(); }

  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) runtime.Frame(engine::Time::FixedDeltaTime());
  }

  void Simulate(float seconds) {
    Step(static_cast<int>(std::lround(seconds / engine::Time::FixedDeltaTime())));
  }

  engine::LogCapture log;
  engine::Runtime runtime;
  engine::Scene& scene = runtime.ActiveScene();
  engine::PhysicsWorld* world = nullptr;
};

}  // namespace physics_test
