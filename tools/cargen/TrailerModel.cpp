/*
 * Models a fixed-size trailer and writes its template. The constructor builds the meshes once and
 * stores them in parts_ as body, support leg, left wheel and right wheel; Template picks them out
 * by those positions, so the order in both places must change together. Template takes the rigid
 * body and rear wheel collider of the defaults as a base and replaces the fields that are the
 * trailer's own. Meshes and colliders are sized from the same constants, which keeps what is drawn
 * and what collides in step.
 */
#include "cargen/TrailerModel.h"

#include "cargen/MeshBuilder.h"
#include "cargen/TemplateJson.h"
#include "cargen/WheelMesh.h"
#include "engine/core/Quaternion.h"

namespace cargen {
namespace {

using engine::Json;
using engine::Quaternion;
using engine::Vector3;
using T = TemplateJson;

const std::string kPaint = "materials/cars/TrailerPaint.json";
const std::string kMetal = "materials/cars/Brake.json";
const std::string kTrim = "materials/cars/Trim.json";

// The cargo box: 3.2 m long, 1.8 m wide, its floor 0.62 m up, 1.4 m tall inside the frame.
constexpr float kBoxLength = 3.2f, kBoxWidth = 1.8f, kFloor = 0.62f, kBoxHeight = 1.4f;

// A square bar of thickness t between two points: a box as long as their distance along z, centred
// between them and then turned so z points from a to b.
void Bar(MeshBuilder& m, const Vector3& a, const Vector3& b, float t) {
  const Vector3 d = b - a;
  m.Box((a + b) * 0.5f, {t, t, d.Magnitude()}, Quaternion::FromToRotation({0, 0, 1}, d));
}

// Finishes the builder's mesh, so all geometry must be in `m` before the call. The materials are
// listed in the order the sub-meshes were begun.
CarPart Part(const std::string& name, const std::string& file, PartKind kind, const Vector3& position,
             MeshBuilder& m, std::vector<std::string> materials) {
  CarPart p;
  p.name = name;
  p.file = file;
  p.kind = kind;
  p.position = position;
  p.materials = std::move(materials);
  p.mesh = m.Finish("Trailer " + name);
  return p;
}

}  // namespace

TrailerModel::TrailerModel() {
  MeshBuilder b;
  b.BeginSubMesh();  // paint: the box
  // The centre is 0.62 + 0.7 = 1.32 up, so the box reaches from 0.62 to 2.02.
  b.Box({0, kFloor + 0.5f * kBoxHeight, 0}, {kBoxWidth, kBoxHeight, kBoxLength});
  b.BeginSubMesh();  // metal: chassis, mudguards, drawbar, coupling head
  // The rails are 0.12 tall and centred 0.06 below the floor, so their tops meet the underside of
  // the box.
  for (float x : {-0.55f, 0.55f}) b.Box({x, kFloor - 0.06f, 0.1f}, {0.08f, 0.12f, kBoxLength - 0.1f});
  // The mudguards lie over the wheels, midway between the axles. Their underside is 0.035 above
  // the top of a wheel at rest.
  for (float x : {-1.0f, 1.0f})
    b.Box({x * 0.5f * kTrack, 2 * kWheelRadius + 0.05f, 0.5f * (kFrontAxle + kRearAxle)},
          {0.3f, 0.03f, 1.7f});
  const Vector3 head{0, kCouplingY + 0.05f, kCouplingZ - 0.15f};
  // The drawbars start at z = 1.5, inside the length of the rails, which end at 1.65, and meet at
  // the coupling head.
  for (float x : {-0.55f, 0.55f}) Bar(b, {x, kFloor - 0.06f, 0.5f * kBoxLength - 0.1f}, head, 0.08f);
  b.Box(head + Vector3{0, 0, 0.08f}, {0.12f, 0.1f, 0.22f});
  parts_.push_back(Part("Body", "Body.gltf", PartKind::Body, {0, 0, 0}, b, {kPaint, kMetal}));

  // The leg, drawn from its mount down to the foot plate (0.4 m).
  MeshBuilder leg;
  // The leg is modelled with its mount at the origin, so the part's position alone places it. The
  // post ends at -0.38, where the foot plate begins.
  leg.BeginSubMesh();
  leg.Box({0, -0.19f, 0}, {0.06f, 0.38f, 0.06f});
  leg.Box({0, -0.39f, 0}, {0.16f, 0.02f, 0.16f});
  parts_.push_back(
      Part("Support Leg", "SupportLeg.gltf", PartKind::Body, {0, kCouplingY + 0.02f, 1.95f}, leg, {kMetal}));

  // One wheel is built and the other side is its mirror image, so the two always match.
  const std::unique_ptr<engine::Mesh> right = WheelMesh::Right(kWheelRadius, 0.18f, "Trailer Wheel R");
  for (const bool left : {true, false}) {
    CarPart w;
    w.name = left ? "Wheel L" : "Wheel R";
    w.file = left ? "WheelL.gltf" : "WheelR.gltf";
    w.kind = PartKind::Wheel;
    w.materials = {"materials/cars/Tyre.json", kMetal};
    w.mesh = left ? WheelMesh::MirrorX(*right, "Trailer Wheel L") : right->Clone();
    parts_.push_back(std::move(w));
  }
}

Json TrailerModel::Template(const DesignerValues& defaults) const {
  const std::string folder = std::string(kFolder) + "/";
  Json root = Json::object();
  root["name"] = "Trailer";
  root["layer"] = "Vehicle";
  // A copy of the default rigid body: only the mass is set here, and the other fields stay as the
  // defaults have them.
  Json body = defaults.rigidBody;
  body["mass"] = 650;
  root["components"] = Json::array(
      {T::Component("RigidBody", body),
       T::Component("BoxCollider", Json{{"center", T::Vec({0, kFloor + 0.5f * kBoxHeight, 0})},
                                        {"size", T::Vec({kBoxWidth, kBoxHeight, kBoxLength})}}),
       T::Component("BoxCollider", Json{{"center", T::Vec({0, kCouplingY + 0.05f, 0.5f * kBoxLength + 0.5f})},
                                        {"size", T::Vec({0.3f, 0.12f, 1.0f})}})});
  Json children = Json::array();
  const CarPart& bodyPart = parts_[0];
  Json bodyObject = T::Object("Body", "body", {0, 0, 0});
  bodyObject["components"] = T::Renderer(folder + bodyPart.file, bodyPart.materials);
  children.push_back(bodyObject);
  children.push_back(T::Object("Trailer Connector", "connector", {0, kCouplingY, kCouplingZ}));
  // The leg stands just clear of the ground while the trailer rests on its wheels; its foot takes
  // the drawbar's weight once the trailer tips forward.
  const CarPart& legPart = parts_[1];
  Json leg = T::Object("Support Leg", "supportLeg", legPart.position);
  Json legComponents = T::Renderer(folder + legPart.file, legPart.materials);
  // The same centre and size as the foot plate drawn in the constructor; change both together. The
  // post has no collider.
  legComponents.push_back(T::Component(
      "BoxCollider", Json{{"center", T::Vec({0, -0.39f, 0})}, {"size", T::Vec({0.16f, 0.02f, 0.16f})}}));
  leg["components"] = legComponents;
  children.push_back(leg);

  const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (int i = 0; i < 4; ++i) {
    const bool left = i % 2 == 0;
    const float z = i < 2 ? kFrontAxle : kRearAxle;
    // The object sits half the travel above the resting centre, to suit the target position of 0.5
    // set below. With a travel of 0.2 it would be 0.1 higher and the view 0.1 lower again, so the
    // wheel is drawn one radius above the ground.
    Json wheel = T::Object(names[i], "", {(left ? -0.5f : 0.5f) * kTrack, kWheelRadius + 0.5f * kTravel, z});
    // Starts from the car's rear wheel collider; fields not set here keep their default values,
    // while the suspension spring is replaced as a whole.
    Json collider = defaults.rearCollider;
    collider["radius"] = T::Num(kWheelRadius);
    collider["mass"] = 15;
    collider["suspensionDistance"] = T::Num(kTravel);
    collider["suspensionSpring"] = Json{{"spring", 30000}, {"damper", 3500}, {"targetPosition", 0.5}};
    wheel["components"] = Json::array({T::Component("WheelCollider", collider)});
    // Four wheels share two meshes, one for each side.
    const CarPart& mesh = parts_[left ? 2 : 3];
    Json view = T::Object("View", "", {0, -0.5f * kTravel, 0});
    view["components"] = T::Renderer(folder + mesh.file, mesh.materials);
    wheel["children"] = Json::array({view});
    children.push_back(wheel);
  }
  root["children"] = children;
  Json file = Json::object();
  file["format"] = 1;
  file["root"] = root;
  return file;
}

// Supplies the text of the paint file alone; the metal and tyre materials are only referred to by
// path.
std::vector<CarModel::MaterialFile> TrailerModel::Materials() const {
  return {{kPaint, CarModel::MaterialText({0.6f, 0.6f, 0.62f, 1}, 0.5f, 0.3f)}};
}

}  // namespace cargen
