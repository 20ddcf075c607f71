/*
 * Assembles the reference car as a small object tree: a root with the rigid body and box collider,
 * then a child per wheel carrying a wheel collider. When the caller's callback has added a
 * vehicle, the same pass also hangs the body mesh, visual wheels and Wheel components on the tree
 * and links them to that vehicle. The builder only reads the mesh pointers from the options, so
 * they have to be filled in before it runs.
 */
#include "tools/ReferenceCar.h"

#include "engine/core/AssetStore.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

using L = ReferenceCarLayout;

void AddReferenceCarMeshes(engine::MemoryAssetStore& assets, const std::string& prefix,
                           ReferenceCarOptions& options) {
  // Only the two mesh fields are written; the other options keep what the caller set.
  options.bodyMesh = assets.Add("meshes/" + prefix + " body", engine::PrimitiveMeshes::Box(L::kBodySize));
  options.wheelMesh =
      assets.Add("meshes/" + prefix + " wheel", engine::PrimitiveMeshes::Box(L::kWheelViewSize));
}

ReferenceCar BuildReferenceCar(engine::Scene& scene, const engine::Vector3& position,
                               const engine::Quaternion& rotation, const ReferenceCarOptions& options,
                               const AddReferenceVehicle& addVehicle) {
  ReferenceCar car;
  car.root = scene.CreateObject(options.name);
  car.root->SetPositionAndRotation(position, rotation);
  car.body = car.root->AddComponent<engine::RigidBody>();
  car.body->mass = L::kMass;
  car.body->allowSleeping = false;
  car.root->AddComponent<engine::BoxCollider>()->size = L::kBodySize;

  if (addVehicle) {
    // The root is already placed and has its mass and collider when the callback runs. Its result
    // is dereferenced at once, so the callback has to return a component.
    car.vehicle = addVehicle(*car.root);
    car.vehicle->VehicleName = options.vehicleName;
    car.vehicle->COM = scene.CreateObject("COM", car.root);
    engine::SceneObject* shell = scene.CreateObject("body", car.root);
    shell->SetLocalPosition({0, L::kShellLift, 0});
    shell->AddComponent<engine::MeshFilter>()->SetSharedMesh(options.bodyMesh);
    car.bodyRenderer = shell->AddComponent<engine::MeshRenderer>();
  }

  for (int i = 0; i < 4; ++i) {
    engine::SceneObject* o = scene.CreateObject(L::kWheelNames[i], car.root);
    o->SetLocalPosition(L::kWheelTops[i]);
    auto* c = o->AddComponent<engine::WheelCollider>();
    c->radius = L::kWheelRadius;
    c->mass = L::kWheelMass;
    c->suspensionDistance = L::kSuspensionDistance;
    c->suspensionSpring = {L::kSpring, L::kDamper, L::kTargetPosition};
    car.colliders[i] = c;
    // The bare chassis needs nothing more, so its views and wheels entries stay null.
    if (!car.vehicle) continue;

    engine::SceneObject* view = scene.CreateObject("view", o);
    view->SetLocalPosition({0, -L::kViewDrop, 0});
    view->AddComponent<engine::MeshFilter>()->SetSharedMesh(options.wheelMesh);
    view->AddComponent<engine::MeshRenderer>();
    auto* loose = view->AddComponent<engine::SphereCollider>();  // for when the wheel comes off
    loose->radius = L::kWheelRadius;
    loose->SetEnabled(false);
    if (options.viewParts) {
      scene.CreateObject("rim", view);
      scene.CreateObject("valve", view)
          ->SetLocalRotation(engine::Quaternion::AngleAxis(90, engine::Vector3::Right()));
    }
    car.views[i] = view;

    auto* w = o->AddComponent<Wheel>();
    // Indices 0 and 1 are the front pair, so the order of kWheelTops also decides which wheels
    // steer and which drive.
    const bool front = i < 2;
    w->SteerPercent = front ? 1.0f : 0.0f;
    w->DriveWheel = !front;
    w->HandBrakeWheel = !front;
    w->MaxBrakeTorque = options.maxBrakeTorque;
    w->WheelView = view;
    car.wheels[i] = w;
    car.vehicle->Wheels.emplace_back(w);
  }
  if (car.vehicle) {
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3, the two wheels of an axle. This needs
    // its own loop because wheel 0 refers to wheel 1, which does not exist until the first loop
    // has moved on.
    for (int i = 0; i < 4; ++i) car.wheels[i]->AntiRollWheel = car.wheels[i ^ 1];
  }
  return car;
}

}  // namespace Zavrin
