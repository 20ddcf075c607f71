#pragma once
// Everything one car is made of, built from its parameters: the body shell, the loose panels and the
// glass cut from the same skin, lamps on it, wheels, hubs, interior and the convex collision hulls.
// Each separately moving or breakable piece is its own mesh (its own file), with its origin where
// its object goes in the car: panels at their hinge point, everything else at the car's origin.
#include <memory>
#include <string>
#include <vector>

#include "cargen/BodySurface.h"
#include "cargen/CarParams.h"
#include "engine/core/Mesh.h"
#include "engine/core/Vector3.h"

namespace cargen {

enum class PartKind { Body, Panel, Glass, Lamp, Interior, Collision, Wheel, Hub };

struct CarPart {
  std::string name;  // scene object name, e.g. "Door FL"
  std::string file;  // mesh file in the car's folder, e.g. "DoorFL.gltf"
  PartKind kind = PartKind::Body;
  std::unique_ptr<engine::Mesh> mesh;
  std::vector<std::string> materials;  // asset path per sub-mesh
  engine::Vector3 position;            // the object's place in the car (the mesh's origin)

  // Panels: how they swing once loose. A sliding door records its runner direction in `axis`.
  bool sliding = false;
  engine::Vector3 axis;
  float minAngle = 0, maxAngle = 0;

  // Lamps: which group they light with and their lit material.
  std::string lightType;  // Main, Brake, TurnLeft, TurnRight, Reverse
  std::string onMaterial;
  // Glass: the material shown once broken.
  std::string brokenMaterial;
  // Collision hulls: their grip (negative: the collider's default).
  float friction = -1;
};

class CarModel {
 public:
  explicit CarModel(const CarParams& params);

  const CarParams& Params() const { return params_; }
  const BodySurface& Surface() const { return surface_; }
  const std::vector<CarPart>& Parts() const { return parts_; }
  const CarPart* Find(const std::string& name) const;

  // Where the driver's eyes are and where the centre of mass goes (car frame).
  engine::Vector3 EyePoint() const { return eye_; }
  engine::Vector3 CentreOfMass() const { return com_; }
  // Wheel centres at rest, front left, front right, rear left, rear right.
  engine::Vector3 WheelCentre(int index) const;

  // Shared and per-car material assets the parts use: path and the JSON text to write.
  struct MaterialFile {
    std::string path;
    std::string text;
  };
  std::vector<MaterialFile> Materials() const;

  static std::string PaintMaterial(const std::string& id);
  // A material asset's JSON text.
  static std::string MaterialText(const engine::Color& base, float roughness, float metalness,
                                  const engine::Color& emission = engine::Color::Black(),
                                  bool transparent = false, bool doubleSided = false);
  static std::string RimMaterial(const std::string& id);

 private:
  void BuildSkin();
  void BuildWheels();
  void BuildInterior();
  void BuildCollision();

  CarParams params_;
  BodySurface surface_;
  std::vector<CarPart> parts_;
  engine::Vector3 eye_, com_;
};

}  // namespace cargen
