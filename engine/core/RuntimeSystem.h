#pragma once
// A platform service plugged into the loop (input, physics, rendering, audio). Each overrides only
// the points of the frame it works at. Systems may be added or removed from inside any of these
// calls: a removed system that has not had its turn yet is skipped, an added one joins from the
// next pass.
namespace engine {

class Scene;

class RuntimeSystem {
 public:
  virtual ~RuntimeSystem() = default;
  // Start of the frame: poll devices.
  virtual void BeginFrame() {}
  // After the physics-step hooks: step the simulation, then dispatch what it reported.
  virtual void PhysicsStep(float /*step*/) {}
  // The step is over (every system stepped, its tasks ran, its destroyed objects are gone): read
  // what it left (telemetry, recorders), whatever order the systems were added in.
  virtual void AfterPhysicsStep(float /*step*/) {}
  virtual void Render() {}
  virtual void UpdateAudio() {}
  // A scene is about to be destroyed: drop anything that points into it.
  virtual void SceneUnloading(Scene& /*scene*/) {}
  // The window gained or lost the focus.
  virtual void ApplicationFocus(bool /*focused*/) {}
};

}  // namespace engine
