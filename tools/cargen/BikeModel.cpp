/*
 * Builds a motorbike out of boxes, bars and lathed shapes and describes it as an object tree in
 * JSON. The constructor does all the modelling and fills parts_; Template only reads that list.
 * Template finds most parts by name and the two wheels by their place at the end of the list, so
 * part names and push order must stay in step with it. Pieces that turn are modelled about their
 * own pivot, while the frame and rider use bike coordinates.
 */
#include "cargen/BikeModel.h"

#include <cmath>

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

// Materials() gives text for the paint, rim and suit files only. The brake, trim and tyre paths
// are the ones CarModel::Materials() fills, so renaming one means changing both places.
const std::string kPaint = "materials/cars/BikePaint.json";
const std::string kMetal = "materials/cars/Brake.json";
const std::string kTrim = "materials/cars/Trim.json";
const std::string kSuit = "materials/cars/RiderSuit.json";
const std::string kTyre = "materials/cars/Tyre.json";
const std::string kRim = "materials/cars/BikeRim.json";

// A bar of square section `t` from a to b.
void Bar(MeshBuilder& m, const Vector3& a, const Vector3& b, float t) {
  // The box is modelled along +z with the length of d, then turned so that z lies on d. a and b
  // must differ, or there is no direction to turn to.
  const Vector3 d = b - a;
  m.Box((a + b) * 0.5f, {t, t, d.Magnitude()}, Quaternion::FromToRotation({0, 0, 1}, d));
}

// A rounded head: a sphere as a lathe about x.
void Ball(MeshBuilder& m, const Vector3& c, float r) {
  // Nine points run from pole to pole: i = 0 gives x = -r, i = 4 the full radius at x = 0, i = 8 x
  // = r. The added 1e-4 keeps the radius at the poles above zero.
  std::vector<engine::Vector2> profile;
  for (int i = 0; i <= 8; ++i) {
    const double a = 3.14159265358979323846 * i / 8;
    profile.push_back({static_cast<float>(-r * std::cos(a)), static_cast<float>(r * std::sin(a)) + 1e-4f});
  }
  m.Lathe(c, profile, 16);
}

// `materials` needs one entry per BeginSubMesh call on `m`, in the same order.
CarPart Part(const std::string& name, const std::string& file, const Vector3& position, MeshBuilder& m,
             std::vector<std::string> materials) {
  CarPart p;
  p.name = name;
  p.file = file;
  p.kind = PartKind::Body;
  p.position = position;
  p.materials = std::move(materials);
  p.mesh = m.Finish("Motorbike " + name);
  return p;
}

const Vector3 kHead{0, 0.92f, 0.5f};    // steering head
const Vector3 kPivot{0, 0.48f, -0.2f};  // swing arm pivot
const Vector3 kBar{0, 1.02f, 0.44f};    // handlebar clamp
// Both axles are one wheel radius up, so the tyres meet the ground at y = 0; with a 1.42 wheelbase
// they lie at z = 0.71 and -0.71.
const Vector3 kFrontAxle{0, BikeModel::kWheelRadius, 0.5f * BikeModel::kWheelbase};
const Vector3 kRearAxle{0, BikeModel::kWheelRadius, -0.5f * BikeModel::kWheelbase};

}  // namespace

BikeModel::BikeModel() {
  // Frame: spine, tank, seat, tail, engine block; paint, then bare metal.
  MeshBuilder f;
  f.BeginSubMesh();
  f.Box({0, 0.93f, 0.22f}, {0.34f, 0.22f, 0.5f}, Quaternion::Euler(8, 0, 0));    // tank
  f.Box({0, 0.86f, -0.3f}, {0.28f, 0.09f, 0.55f}, Quaternion::Euler(-4, 0, 0));  // seat
  f.Box({0, 0.9f, -0.66f}, {0.2f, 0.12f, 0.3f}, Quaternion::Euler(-12, 0, 0));   // tail
  f.BeginSubMesh();
  Bar(f, kHead, kPivot + Vector3{0, 0.05f, 0}, 0.07f);
  // The two rails start 3 cm either side of the head (0.3 * 0.1) and spread to 10 cm under the
  // tail.
  for (float x : {-0.1f, 0.1f}) Bar(f, kHead + Vector3{x * 0.3f, -0.05f, 0}, Vector3{x, 0.84f, -0.5f}, 0.04f);
  f.Box({0, 0.5f, 0.08f}, {0.3f, 0.34f, 0.42f});                // engine
  Bar(f, {0.14f, 0.38f, 0.0f}, {0.16f, 0.45f, -0.75f}, 0.08f);  // exhaust
  parts_.push_back(Part("Frame", "Frame.gltf", {0, 0, 0}, f, {kPaint, kMetal}));

  // Front fork: two legs from the steering head down to the front axle, and the clamp.
  MeshBuilder fork;
  fork.BeginSubMesh();
  // Coordinates are relative to kHead, the part's position, so the axle end is kFrontAxle - kHead
  // = (0, -0.61, 0.21). Adding x at both ends keeps the legs parallel.
  for (float x : {-0.09f, 0.09f}) Bar(fork, Vector3{x, 0, 0}, kFrontAxle - kHead + Vector3{x, 0, 0}, 0.045f);
  fork.Box({0, 0.02f, 0}, {0.26f, 0.05f, 0.08f});
  parts_.push_back(Part("Front Fork", "FrontFork.gltf", kHead, fork, {kMetal}));

  MeshBuilder bar;
  bar.BeginSubMesh();
  Bar(bar, {-0.36f, 0.02f, -0.04f}, {0.36f, 0.02f, -0.04f}, 0.03f);
  bar.BeginSubMesh();
  // The grips are thicker than the bar and so enclose it, from 0.28 to 0.38 on each side, 2 cm
  // past its end.
  for (float x : {-0.33f, 0.33f}) bar.Box({x, 0.02f, -0.04f}, {0.1f, 0.04f, 0.04f});
  parts_.push_back(Part("Handlebar", "Handlebar.gltf", kBar, bar, {kMetal, kTrim}));

  // Swing arm: from its pivot back to the rear axle, both sides.
  MeshBuilder arm;
  arm.BeginSubMesh();
  // Modelled from the pivot, yet the part's position stays zero: Template hangs it under a parent
  // object that already sits at kPivot. Giving it kPivot as well would count the offset twice.
  for (float x : {-0.1f, 0.1f}) Bar(arm, Vector3{x, 0, 0}, kRearAxle - kPivot + Vector3{x, 0, 0}, 0.05f);
  parts_.push_back(Part("Rear Fork", "RearFork.gltf", {0, 0, 0}, arm, {kMetal}));

  // Rider: leaning into the bars, feet on the pegs.
  MeshBuilder r;
  r.BeginSubMesh();
  const Vector3 hip{0, 0.95f, -0.3f}, shoulder{0, 1.42f, -0.05f};
  Bar(r, hip, shoulder, 0.3f);
  // The hands land at x = 0.19 * 1.6 = 0.304 with the bar's own y and z offsets, which is inside
  // the grips. Thigh and shin share the knee point, so change both together.
  for (float x : {-0.19f, 0.19f}) {
    Bar(r, shoulder + Vector3{x, 0, 0}, kBar + Vector3{x * 1.6f, 0.02f, -0.04f}, 0.09f);  // arms
    Bar(r, hip + Vector3{x * 0.7f, 0, 0}, Vector3{x, 0.8f, 0.05f}, 0.13f);                // thighs
    Bar(r, Vector3{x, 0.8f, 0.05f}, Vector3{x * 1.05f, 0.36f, -0.12f}, 0.11f);            // shins
  }
  r.BeginSubMesh();
  Ball(r, shoulder + Vector3{0, 0.2f, 0.06f}, 0.14f);  // helmet
  parts_.push_back(Part("Rider", "Rider.gltf", {0, 0, 0}, r, {kSuit, kPaint}));

  const std::unique_ptr<engine::Mesh> front = WheelMesh::Right(kWheelRadius, 0.12f, "Motorbike Wheel Front");
  const std::unique_ptr<engine::Mesh> rear = WheelMesh::Right(kWheelRadius, 0.16f, "Motorbike Wheel Rear");
  // The wheels must stay the last two parts, front before rear, because Template indexes them from
  // the end.
  for (int i = 0; i < 2; ++i) {
    CarPart w;
    w.name = i == 0 ? "Wheel Front" : "Wheel Rear";
    w.file = i == 0 ? "WheelFront.gltf" : "WheelRear.gltf";
    w.kind = PartKind::Wheel;
    w.materials = {kTyre, kRim};
    w.mesh = (i == 0 ? front : rear)->Clone();
    w.mesh->SetName(std::string("Motorbike ") + w.name);
    parts_.push_back(std::move(w));
  }
}

Json BikeModel::Template(const DesignerValues& defaults) const {
  const std::string folder = std::string(kFolder) + "/";
  Json root = Json::object();
  root["name"] = "Motorbike";
  root["layer"] = "Vehicle";
  Json body = defaults.rigidBody;
  body["mass"] = 230;
  // The frame and the rider's seat as one box; the wheels do the touching.
  root["components"] = Json::array({T::Component("RigidBody", body),
                                    T::Component("BoxCollider", Json{{"center", T::Vec({0, 0.78f, -0.05f})},
                                                                     {"size", T::Vec({0.4f, 0.6f, 1.3f})}})});

  Json children = Json::array();
  const auto rendered = [&](const CarPart& part, const std::string& id) {
    Json o = T::Object(part.name, id, part.position);
    o["components"] = T::Renderer(folder + part.file, part.materials);
    return o;
  };
  for (const CarPart& part : parts_)
    if (part.name == "Frame" || part.name == "Rider") children.push_back(rendered(part, ""));
  // The fork steers about the head, the bars with it; the swing arm turns about its pivot.
  Json fork;
  // The name must match the one given in the constructor; otherwise `fork` stays unset and is
  // still added below.
  for (const CarPart& part : parts_) {
    if (part.name == "Front Fork") fork = rendered(part, "fork");
  }
  children.push_back(fork);
  for (const CarPart& part : parts_)
    if (part.name == "Handlebar") children.push_back(rendered(part, "handlebar"));
  Json pivot = T::Object("Rear Fork Parent", "rearForkParent", kPivot);
  for (const CarPart& part : parts_)
    if (part.name == "Rear Fork") pivot["children"] = Json::array({rendered(part, "rearFork")});
  children.push_back(pivot);
  children.push_back(T::Object("Front Com Position", "frontCom", {0, 0.6f, 0.3f}));
  children.push_back(T::Object("Rear Com Position", "rearCom", {0, 0.6f, -0.25f}));

  for (int i = 0; i < 2; ++i) {
    const bool front = i == 0;
    // Rests at half its travel: the top of the travel is radius + travel / 2 up.
    const Vector3 axle = front ? kFrontAxle : kRearAxle;
    // Height is 0.31 + 0.075 = 0.385; the View child goes 0.075 back down, so the drawn wheel
    // rests with its centre at 0.31, the axle height used for the fork and swing arm.
    Json wheel = T::Object(front ? "Wheel Front" : "Wheel Rear", front ? "wheelFront" : "wheelRear",
                           {0, kWheelRadius + 0.5f * kTravel, axle.z});
    // Both wheels start from the front collider's defaults; the values set below replace only
    // their own keys.
    Json collider = defaults.frontCollider;
    collider["radius"] = T::Num(kWheelRadius);
    collider["mass"] = 12;
    collider["suspensionDistance"] = T::Num(kTravel);
    collider["suspensionSpring"] = Json{{"spring", 22000}, {"damper", 2200}, {"targetPosition", 0.5}};
    wheel["components"] = Json::array({T::Component("WheelCollider", collider)});
    const CarPart& mesh = parts_[parts_.size() - 2 + static_cast<size_t>(i)];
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

std::vector<CarModel::MaterialFile> BikeModel::Materials() const {
  return {{kPaint, CarModel::MaterialText({0.02f, 0.12f, 0.45f, 1}, 0.3f, 0.1f)},
          {kRim, CarModel::MaterialText({0.1f, 0.1f, 0.11f, 1}, 0.4f, 0.7f)},
          {kSuit, CarModel::MaterialText({0.12f, 0.12f, 0.13f, 1}, 0.8f, 0.0f)}};
}

}  // namespace cargen
