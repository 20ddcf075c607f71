#include "cargen/CarTemplate.h"

#include <cmath>

#include "meshkit/TemplateJson.h"

namespace cargen {
namespace {

using engine::Json;
using engine::Vector3;

using T = meshkit::TemplateJson;
Json Num(double v) { return T::Num(v); }
Json Vec(const Vector3& v) { return T::Vec(v); }
Json Ref(const std::string& id) { return T::Ref(id); }
Json Component(const std::string& type, Json fields) { return T::Component(type, std::move(fields)); }
Json Object(const std::string& name, const std::string& id, const Vector3& p) {
  return T::Object(name, id, p);
}
Json Renderer(const std::string& mesh, const std::vector<std::string>& m, bool castShadows = true) {
  return T::Renderer(mesh, m, castShadows);
}

constexpr float kHitchHeight = 0.45f;
constexpr float kHitchBehindTail = 0.1f;

const char* kWheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

}  // namespace

float CarTemplate::WheelObjectY(bool front) const {
  return model_.Params().wheelRadius + values_.RestDrop(front);
}

Json CarTemplate::Template() const {
  const CarParams& p = model_.Params();
  const std::string folder = MeshFolder(p.id) + "/";
  Json root = Object(p.displayName, "", {0, 0, 0});
  root.erase("position");

  Json components = Json::array();
  components.push_back(Component("RigidBody", values_.rigidBody));
  for (const CarPart& part : model_.Parts()) {
    if (part.kind != PartKind::Collision) continue;
    components.push_back(
        Component("MeshCollider", Json{{"sharedMesh", folder + part.file}, {"convex", true}}));
  }
  Json car = Json::object();
  car["VehicleName"] = p.displayName;
  Json wheels = Json::array();
  for (const char* w : kWheelNames) wheels.push_back(Ref(w));
  car["Wheels"] = wheels;
  car["COM"] = Ref("com");
  car["BaseViews"] = Json::array({Json{{"ref", "body"}, {"component", "MeshRenderer"}}});
  car["FirstPersonCameraPos"] = Ref("eye");
  car["TrailerConnectorMask"] = Json::array({"TrailerConnector"});
  car["TrailerConnectorPosition"] = Ref("hitch");
  DesignerValues::Merge(car, values_.carController);
  components.push_back(Component("CarController", car));
  root["components"] = components;

  Json children = Json::array();
  children.push_back(Object("COM", "com", model_.CentreOfMass()));
  children.push_back(Object("First Person Camera", "eye", model_.EyePoint()));
  if (p.spoiler && !values_.aerodynamicForce.empty()) {
    // The wing's downforce and the car's air resistance act where the wing is.
    Json spoiler = Object("Spoiler", "", {0, p.height - 0.03f, p.roofRear - 0.1f});
    spoiler["components"] = Json::array({Component("AerodynamicForce", values_.aerodynamicForce)});
    children.push_back(spoiler);
  }
  // The tow ball just behind the tail, at the height of the trailers' coupling heads.
  children.push_back(
      Object("TrailerConnectorPosition", "hitch", {0, kHitchHeight, p.RearZ() - kHitchBehindTail}));
  for (const CarPart& part : model_.Parts()) {
    if (part.kind == PartKind::Collision || part.kind == PartKind::Wheel || part.kind == PartKind::Hub)
      continue;
    Json o = Object(part.name, part.kind == PartKind::Body ? "body" : "", part.position);
    const bool small =
        part.kind == PartKind::Glass || part.kind == PartKind::Lamp || part.kind == PartKind::Interior;
    o["components"] = Renderer(folder + part.file, part.materials, !small);
    children.push_back(o);
  }

  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2, left = i % 2 == 0;
    const Vector3 centre = model_.WheelCentre(i);
    const float y = WheelObjectY(front);
    Json wheel = Object(kWheelNames[i], kWheelNames[i], {centre.x, y, centre.z});
    Json collider = front ? values_.frontCollider : values_.rearCollider;
    collider["radius"] = Num(p.wheelRadius);
    Json w = front ? values_.frontWheel : values_.rearWheel;
    Json refs = Json::object();
    refs["WheelView"] = Json{{"ref", kWheelNames[i]}, {"path", "View"}};
    refs["WheelHub"] = Json{{"ref", kWheelNames[i]}, {"path", "Hub"}};
    refs["AntiRollWheel"] = Ref(kWheelNames[i ^ 1]);
    DesignerValues::Merge(w, refs);
    wheel["components"] = Json::array({Component("WheelCollider", collider), Component("Wheel", w)});
    const Vector3 view{0, centre.y - y, 0};
    Json viewObject = Object("View", "", view);
    viewObject["components"] =
        Renderer(folder + (left ? "WheelL.gltf" : "WheelR.gltf"), model_.Find("Wheel R")->materials);
    const CarPart* hub = model_.Find(left ? "Hub L" : "Hub R");
    Json hubObject = Object("Hub", "", view);
    hubObject["components"] = Renderer(folder + hub->file, hub->materials, false);
    wheel["children"] = Json::array({viewObject, hubObject});
    children.push_back(wheel);
  }
  root["children"] = children;

  Json file = Json::object();
  file["format"] = 1;
  file["root"] = root;
  return file;
}

Json CarTemplate::PartsList() const {
  const CarParams& p = model_.Params();
  Json panels = Json::array(), glass = Json::array(), lamps = Json::array();
  for (const CarPart& part : model_.Parts()) {
    Json e = Json::object();
    e["object"] = part.name;
    e["mesh"] = MeshFolder(p.id) + "/" + part.file;
    if (part.kind == PartKind::Panel) {
      e["hingePoint"] = Vec(part.position);
      e["hingeAxis"] = Vec(part.axis);
      if (part.sliding) {
        e["joint"] = "slide";
        e["travel"] = Num(0.75);
      } else {
        e["joint"] = "hinge";
        e["minAngle"] = Num(part.minAngle);
        e["maxAngle"] = Num(part.maxAngle);
      }
      panels.push_back(e);
    } else if (part.kind == PartKind::Glass) {
      e["material"] = part.materials.front();
      e["brokenMaterial"] = part.brokenMaterial;
      glass.push_back(e);
    } else if (part.kind == PartKind::Lamp) {
      e["lightType"] = part.lightType;
      e["material"] = part.materials.front();
      e["onMaterial"] = part.onMaterial;
      e["brokenMaterial"] = part.brokenMaterial;
      lamps.push_back(e);
    }
  }
  Json out = Json::object();
  out["car"] = p.id;
  out["style"] = StyleName(p.style);
  out["frame"] =
      "car origin on the ground at the middle of the wheelbase; hinge axes point so a positive "
      "angle opens the panel";
  out["panels"] = panels;
  out["glass"] = glass;
  out["lamps"] = lamps;
  return out;
}

}  // namespace cargen
