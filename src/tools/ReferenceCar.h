#pragma once
// The reference car of the tests, the car test bench and the benchmarks, built in one place: a
// 1,200 kg box 1.8 x 1.0 x 4.2 m on four wheel colliders of radius 0.33 m (wheelbase 2.7 m, track
// 1.6 m), front wheels steering, rear wheels driven and on the hand brake. Either the bare chassis
// (body and wheel colliders, for the physics alone) or the vehicle the way the game builds one: a
// VehicleController (or a car), its body mesh and four Wheels with visual wheels that can come off.
#include <array>
#include <functional>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {
class Mesh;
class MemoryAssetStore;
class MeshRenderer;
class RigidBody;
class Scene;
class SceneObject;
class WheelCollider;
}  // namespace engine

namespace Zavrin {

class VehicleController;
class Wheel;

struct ReferenceCarLayout {
  static constexpr float kMass = 1200;
  static constexpr engine::Vector3 kBodySize{1.8f, 1.0f, 4.2f};
  // Suspension tops relative to the body centre: front left, front right, rear left, rear right.
  static constexpr engine::Vector3 kWheelTops[4] = {
      {-0.8f, -0.3f, 1.35f}, {0.8f, -0.3f, 1.35f}, {-0.8f, -0.3f, -1.35f}, {0.8f, -0.3f, -1.35f}};
  static constexpr const char* kWheelNames[4] = {"wheel FL", "wheel FR", "wheel RL", "wheel RR"};
  static constexpr float kWheelRadius = 0.33f;
  static constexpr float kWheelMass = 20;
  static constexpr float kSuspensionDistance = 0.3f;
  static constexpr float kSpring = 35000, kDamper = 6000, kTargetPosition = 0.5f;
  // The body mesh sits 0.2 above the root; each visual wheel (0.25 x 0.66 x 0.66) 0.15 below its top.
  static constexpr float kShellLift = 0.2f;
  static constexpr float kViewDrop = 0.15f;
  static constexpr engine::Vector3 kWheelViewSize{0.25f, 0.66f, 0.66f};
  // Resting height of the body centre above flat ground: the spring holds half the travel.
  static constexpr float kRideHeight =
      -kWheelTops[0].y + kSuspensionDistance * kTargetPosition + kWheelRadius;
};

struct ReferenceCar {
  engine::SceneObject* root = nullptr;
  engine::RigidBody* body = nullptr;
  VehicleController* vehicle = nullptr;  // none for the bare chassis
  engine::MeshRenderer* bodyRenderer = nullptr;
  std::array<Wheel*, 4> wheels{};  // in the layout's order
  std::array<engine::WheelCollider*, 4> colliders{};
  std::array<engine::SceneObject*, 4> views{};
};

struct ReferenceCarOptions {
  std::string name = "car";
  std::string vehicleName = "test car";
  engine::Mesh* bodyMesh = nullptr;  // both needed by the vehicle form (see AddReferenceCarMeshes)
  engine::Mesh* wheelMesh = nullptr;
  float maxBrakeTorque = 1000;  // N m a wheel
  bool viewParts = false;       // a "rim" and a "valve" under each visual wheel, for damage to twist
};

// The two meshes of the vehicle form, added to `assets` under "meshes/<prefix> body" and "... wheel".
void AddReferenceCarMeshes(engine::MemoryAssetStore& assets, const std::string& prefix,
                           ReferenceCarOptions& options);

// Adds the vehicle component to the root and returns it; it goes on right after the body's collider,
// where the game's vehicles have it.
using AddReferenceVehicle = std::function<VehicleController*(engine::SceneObject& root)>;

// Builds the car into `scene`, which must be under construction (Runtime::BeginConstruction), so the
// caller may change it before any of it is set up. Without `addVehicle` only the chassis is built.
ReferenceCar BuildReferenceCar(engine::Scene& scene, const engine::Vector3& position,
                               const engine::Quaternion& rotation, const ReferenceCarOptions& options,
                               const AddReferenceVehicle& addVehicle = {});

}  // namespace Zavrin
