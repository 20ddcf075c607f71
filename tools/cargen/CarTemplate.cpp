#include "cargen/CarTemplate.h"

#include <cmath>
#include <string>
#include <tuple>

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

// The order carries meaning: the first two are the front axle and even indices are on the left,
// which the wheel loop in Template relies on. The names also serve as the ids that the
// controller's Wheels list refers to.
const char* kWheelNames[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Where a panel feels a hit: the middle of its mesh box and the middle of each face of it, so a blow
// anywhere on a long bumper or a wide bonnet reaches it, not only one at its hinge.
Json CheckPoints(const engine::Mesh& mesh) {
  Vector3 lo = mesh.Vertices().front(), hi = lo;
  for (const Vector3& v : mesh.Vertices()) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  const Vector3 c = (lo + hi) * 0.5f;
  Json points = Json::array({Vec(c)});
  for (int axis = 0; axis < 3; ++axis) {
    for (const float end : {lo[axis], hi[axis]}) {
      Vector3 q = c;
      q[axis] = end;
      points.push_back(Vec(q));
    }
  }
  return points;
}

// How a panel comes loose, swings and tears off. Masses are real panels'; the force to shake one
// loose is summed over its check points, so a 50 km/h hit on its face is enough for the bumper
// and bonnet and a door needs a harder or a second blow.
Json Detachable(const CarPart& part) {
  struct Kind {
    float mass, looseForce, breakForce;
  };
  Kind k{12, 20, 3000};
  if (StartsWith(part.name, "Bumper"))
    k = {6, 12, 1500};
  else if (part.name == "Bonnet")
    k = {14, 16, 3000};
  else if (StartsWith(part.name, "Door") || part.name == "Sliding Door")
    k = {20, 40, 5000};
  Json joint = Json::object();
  joint["hingeAnchor"] = Vec({0, 0, 0});  // the panel's origin is its hinge point
  if (part.sliding) {
    // Off its runners it hangs from its front edge like a door.
    joint["hingeAxis"] = Vec({0, part.position.x < 0 ? 1.0f : -1.0f, 0});
    joint["maxLimit"] = Num(25);
  } else {
    joint["hingeAxis"] = Vec(part.axis);
    joint["minLimit"] = Num(part.minAngle);
    joint["maxLimit"] = Num(part.maxAngle);
  }
  joint["useLimits"] = true;
  joint["bounciness"] = Num(0.2);
  joint["useSpring"] = true;
  joint["springDamper"] = Num(2);
  if (part.name == "Bonnet" || StartsWith(part.name, "Bumper")) {
    // Shaken loose on a car still doing 90 km/h or more, it goes at once: a hit that fast tears the
    // bonnet or the bumper off, one at town speed leaves it hanging. The wind under a loose bonnet
    // lifts it towards the windscreen.
    const bool bonnet = part.name == "Bonnet";
    joint["UseDetachSpeed"] = true;
    joint["springTargetPosition"] = Num(5);
    joint["springTargetPositionMaxSpeed"] = Num(bonnet ? part.maxAngle : 5);
    joint["springForce"] = Num(5);
    joint["springForceMaxSpeed"] = Num(bonnet ? 60 : 5);
    joint["maxDetachSpeed"] = Num(25);
    joint["carDirection"] = part.name == "Bumper Rear" ? -1 : 1;
    joint["DetachTime"] = Num(0);
  } else if (StartsWith(part.name, "Door")) {
    // Hinged at the front: driving pushes a loose door shut, reversing fast swings it open and off.
    joint["UseDetachSpeed"] = true;
    joint["springTargetPosition"] = Num(10);
    joint["springTargetPositionMaxSpeed"] = Num(part.maxAngle);
    joint["springForce"] = Num(10);
    joint["springForceMaxSpeed"] = Num(80);
    joint["maxDetachSpeed"] = Num(12);
    joint["carDirection"] = -1;
    joint["DetachTime"] = Num(1.5);
  } else {
    joint["springTargetPosition"] = Num(10);
    joint["springForce"] = Num(5);
  }
  Json fields = Json::object();
  fields["Mass"] = Num(k.mass);
  fields["AngularDrag"] = Num(0.5);
  fields["LooseForce"] = Num(k.looseForce);
  fields["BreakForce"] = Num(k.breakForce);
  fields["Joints"] = Json::array({joint});
  fields["DamageCheckPoints"] = CheckPoints(*part.mesh);
  fields["UseLoseHealth"] = true;
  return Component("DetachableObject", fields);
}

// A panel's own collision shape: off while it is part of the car (the hulls stand for the body),
// switched on when it falls off.
Json PanelCollider(const std::string& mesh) {
  Json c = Component("MeshCollider", Json{{"sharedMesh", mesh}, {"convex", true}});
  c["enabled"] = false;
  return c;
}

// The windscreen and rear window are laminated and crunch; the side windows burst.
Json Glass(const CarPart& part, const std::string& shardsId) {
  const bool big = part.name == "Windscreen" || part.name == "Rear Window";
  Json fields = Json::object();
  fields["Health"] = Num(big ? 60 : 30);
  fields["BrokenGlassMaterial"] = part.brokenMaterial;
  fields["ShardsParticles"] = Json{{"ref", shardsId}, {"component", "ParticleSystem"}};
  fields["GlassMaterialIndex"] = 0;
  fields["SoundShardsType"] = big ? "Hard" : "Medium";
  return Component("GlassDO", fields);
}

// A short burst of glass crumbs falling from the window, seeded per window so no two look alike.
Json Shards(const std::string& id, uint32_t seed) {
  Json fields = Json::object();
  fields["playOnStart"] = false;
  fields["looping"] = false;
  fields["duration"] = Num(0.15);
  fields["emissionRate"] = Num(300);
  fields["startLifetime"] = Num(1.2);
  fields["startSpeed"] = Num(2.5);
  fields["startSize"] = Num(0.035);
  fields["startColor"] = Json::array({0.85, 0.92, 0.95, 0.9});
  fields["coneAngle"] = Num(160);
  fields["gravityModifier"] = Num(1);
  fields["drag"] = Num(0.4);
  fields["endSizeScale"] = Num(0.8);
  fields["endAlpha"] = Num(0.3);
  fields["maxParticles"] = 64;
  fields["seed"] = seed;
  Json o = Object("Shards", id, {0, 0, 0});
  o["components"] = Json::array({Component("ParticleSystem", fields)});
  return o;
}

// The dashboard needles' glowing amber, and the speedometer's last mark: 280 km/h in the car's m/s.
const std::string kNeedleMaterial = "materials/cars/Needle.json";
constexpr double kDialTopSpeed = 280.0 / 3.6;

Json Rgba(float r, float g, float b, float a) { return Json::array({Num(r), Num(g), Num(b), Num(a)}); }

// What each kind of lamp shines with while lit. Headlights are spots down the road; the others are
// small glows that light the ground and the bumper behind them. Brake lights fade (a filament
// warming up), indicators snap on and off.
struct LampLook {
  const char* type;
  const char* light;  // Spot or Point
  float r, g, b, intensity, range, spotAngle;
  bool soft;
};
constexpr LampLook kLampLooks[] = {
    {"Main", "Spot", 1.0f, 0.95f, 0.85f, 2.2f, 45, 55, false},
    {"Brake", "Point", 1.0f, 0.08f, 0.05f, 1.2f, 4, 0, true},
    {"TurnLeft", "Point", 1.0f, 0.55f, 0.08f, 1.0f, 3.5f, 0, false},
    {"TurnRight", "Point", 1.0f, 0.55f, 0.08f, 1.0f, 3.5f, 0, false},
    {"Reverse", "Point", 1.0f, 1.0f, 1.0f, 1.0f, 5, 0, false},
};

const LampLook& LookOf(const std::string& type) {
  for (const LampLook& l : kLampLooks)
    if (type == l.type) return l;
  return kLampLooks[0];
}

// A particle system that only emits when code asks (the effects emit one particle at a time).
Json Particles(const std::string& name, const std::string& id, const Vector3& at, const Vector3& rotation,
               Json fields) {
  Json o = Object(name, id, at);
  o["rotation"] = Vec(rotation);
  Json f = Json{{"playOnStart", false}, {"looping", false}};
  for (auto& [k, v] : fields.items()) f[k] = v;
  o["components"] = Json::array({Component("ParticleSystem", f)});
  return o;
}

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
    Json collider{{"sharedMesh", folder + part.file}, {"convex", true}};
    if (part.friction >= 0) collider["friction"] = Num(part.friction);
    components.push_back(Component("MeshCollider", collider));
  }
  Json car = Json::object();
  car["VehicleName"] = p.displayName;
  Json wheels = Json::array();
  for (const char* w : kWheelNames) wheels.push_back(Ref(w));
  car["Wheels"] = wheels;
  car["COM"] = Ref("com");
  car["BaseViews"] = Json::array({Json{{"ref", "body"}, {"component", "MeshRenderer"}}});
  car["FirstPersonCameraPos"] = Ref("eye");
  // Left-hand drive: the wheel's side is where the player gets out.
  car["SteerWheel"] = Ref("steering");
  car["EngineDamageableObject"] = Ref("engine");
  car["TrailerConnectorMask"] = Json::array({"TrailerConnector"});
  car["TrailerConnectorPosition"] = Ref("hitch");
  DesignerValues::Merge(car, values_.carController);
  components.push_back(Component("CarController", car));
  Json damage = values_.damage;
  // The wheels move as parts; their tyres and hubs are never dented.
  Json keepWhole = Json::array();
  for (const char* w : kWheelNames) keepWhole.push_back(Ref(w));
  damage["IgnoreFindInChildsMeshesAndColliders"] = keepWhole;
  components.push_back(Component("VehicleDamageController", damage));
  components.push_back(Component("CarLighting", Json::object()));
  root["components"] = components;

  Json children = Json::array();
  children.push_back(Object("COM", "com", model_.CentreOfMass()));
  children.push_back(Object("First Person Camera", "eye", model_.EyePoint()));
  // The engine's health sits between the front wheels, where a frontal hit reaches it first.
  Json engineObject = Object("Engine", "engine", {0, p.wheelRadius + 0.25f, p.wheelbase * 0.5f + 0.15f});
  engineObject["components"] =
      Json::array({Component("DamageableObject", Json{{"Health", Num(values_.engineHealth)}})});
  children.push_back(engineObject);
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
    const char* id = part.kind == PartKind::Body ? "body" : part.name == "Steering Wheel" ? "steering" : "";
    Json o = Object(part.name, id, part.position);
    const bool small =
        part.kind == PartKind::Glass || part.kind == PartKind::Lamp || part.kind == PartKind::Interior;
    o["components"] = Renderer(folder + part.file, part.materials, !small);
    if (part.kind == PartKind::Lamp) {
      // A lamp is glass too: broken, it goes dark, shows its cracked lens and ticks as it goes.
      AddLamp(o, part);
    } else if (part.kind == PartKind::Panel) {
      o["components"].push_back(PanelCollider(folder + part.file));
      o["components"].push_back(Detachable(part));
    } else if (part.kind == PartKind::Glass) {
      const std::string shardsId = part.name + " shards";
      o["components"].push_back(Glass(part, shardsId));
      o["children"] = Json::array({Shards(shardsId, static_cast<uint32_t>(children.size()) + 1)});
    }
    children.push_back(o);
  }
  children.push_back(Effects());
  children.push_back(DashboardNeedles());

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
  if (!sounds_.is_null()) children.push_back(sounds_);
  root["children"] = children;

  Json file = Json::object();
  file["format"] = 1;
  file["root"] = root;
  return file;
}

void CarTemplate::AddLamp(Json& o, const CarPart& part) const {
  const LampLook& look = LookOf(part.lightType);
  const std::string beamId = part.name + " beam";
  Json lamp = Json{{"CarLightType", part.lightType},
                   {"LightGO", Json{{"ref", beamId}, {"component", "Light"}}},
                   {"OnLightMaterial", part.onMaterial},
                   {"BrokenGlassMaterial", part.brokenMaterial},
                   {"GlassMaterialIndex", 0},
                   {"SoundShardsType", "Easy"},
                   {"IsSoftSwitch", look.soft}};
  lamp["Health"] = Num(values_.lampHealth);
  if (part.brokenMaterial.empty()) lamp.erase("BrokenGlassMaterial");
  if (look.soft) lamp["Intensity"] = Num(1);
  o["components"].push_back(Component("LightObject", lamp));
  // The emitter sits just outside the lens; headlights aim a little down the road, the rear lamps
  // face backwards.
  const bool front = std::string(look.type) == "Main" || part.position.z > 0;
  Json beam = Object("Beam", beamId, {0, 0, front ? 0.05f : -0.05f});
  beam["rotation"] = Vec(front ? Vector3{4, 0, 0} : Vector3{0, 180, 0});
  Json light = Json{{"type", look.light},
                    {"color", Rgba(look.r, look.g, look.b, 1)},
                    {"intensity", Num(look.intensity)},
                    {"range", Num(look.range)},
                    {"shadows", false}};
  if (look.spotAngle > 0) light["spotAngle"] = Num(look.spotAngle);
  beam["components"] = Json::array({Component("Light", light)});
  o["children"] = Json::array({beam});
}

Json CarTemplate::Effects() const {
  const CarParams& p = model_.Params();
  const float rear = p.RearZ(), front = p.FrontZ();
  // One tail pipe under the left of the rear bumper, pointing back; the engine under the bonnet.
  const Vector3 pipe{-p.width * 0.28f, p.rideHeight + 0.1f, rear - 0.05f};
  const Vector3 bonnet{0, p.noseHeight + 0.1f, front - p.bonnetLength * 0.5f};
  const Vector3 back{0, 180, 0}, up{-90, 0, 0};

  Json o = Object("Effects", "effects", {0, 0, 0});
  Json vfx =
      Json{{"TrailRef", Json{{"ref", "skid"}, {"component", "TrailRenderer"}}},
           {"DefaultCollisionParticles", Json{{"ref", "sparks"}, {"component", "ParticleSystem"}}},
           {"ExhaustParticles", Json::array({Json{{"ref", "exhaust"}, {"component", "ParticleSystem"}}})},
           {"BackFireParticles", Json::array({Json{{"ref", "backfire"}, {"component", "ParticleSystem"}}})},
           {"BoostParticles", Json::array({Json{{"ref", "boost"}, {"component", "ParticleSystem"}}})}};
  const char* smoke[3] = {"EngineHealth75Particles", "EngineHealth50Particles", "EngineHealth25Particles"};
  const char* smokeIds[3] = {"smoke75", "smoke50", "smoke25"};
  for (int i = 0; i < 3; ++i) vfx[smoke[i]] = Json{{"ref", smokeIds[i]}, {"component", "ParticleSystem"}};
  o["components"] = Json::array({Component("CarVFX", vfx)});

  Json skid = Object("Skid Mark", "skid", {0, 0, 0});
  skid["components"] =
      Json::array({Component("TrailRenderer", Json{{"lifetime", 20},
                                                   {"startWidth", Num(p.wheelWidth)},
                                                   {"endWidth", Num(p.wheelWidth)},
                                                   {"startColor", Rgba(0.03f, 0.03f, 0.03f, 0.8f)},
                                                   {"endColor", Rgba(0.03f, 0.03f, 0.03f, 0)},
                                                   {"minVertexDistance", Num(0.15)},
                                                   {"alignment", "Normal"},
                                                   {"maxPoints", 512}})});
  Json children = Json::array({skid});
  children.push_back(Particles("Exhaust", "exhaust", pipe, back,
                               Json{{"startLifetime", Num(1.2)},
                                    {"startSpeed", Num(1.5)},
                                    {"startSize", Num(0.12)},
                                    {"startColor", Rgba(0.75f, 0.75f, 0.78f, 0.25f)},
                                    {"coneAngle", 20},
                                    {"gravityModifier", Num(-0.03)},
                                    {"drag", Num(1.2)},
                                    {"endSizeScale", 5},
                                    {"maxParticles", 120},
                                    {"seed", 11}}));
  children.push_back(Particles("Backfire", "backfire", pipe, back,
                               Json{{"startLifetime", Num(0.12)},
                                    {"startSpeed", Num(4)},
                                    {"startSize", Num(0.35)},
                                    {"startColor", Rgba(1, 0.45f, 0.1f, 1)},
                                    {"coneAngle", 10},
                                    {"endSizeScale", 1.6},
                                    {"additive", true},
                                    {"maxParticles", 16},
                                    {"seed", 12}}));
  children.push_back(Particles("Boost", "boost", pipe, back,
                               Json{{"startLifetime", Num(0.08)},
                                    {"startSpeed", Num(6)},
                                    {"startSize", Num(0.22)},
                                    {"startColor", Rgba(0.35f, 0.55f, 1, 1)},
                                    {"coneAngle", 6},
                                    {"endSizeScale", 0.3},
                                    {"additive", true},
                                    {"maxParticles", 32},
                                    {"seed", 13}}));
  children.push_back(Particles("Hit Sparks", "sparks", {0, 0, 0}, up,
                               Json{{"duration", Num(0.1)},
                                    {"emissionRate", 250},
                                    {"startLifetime", Num(0.45)},
                                    {"startSpeed", Num(6)},
                                    {"startSize", Num(0.06)},
                                    {"startColor", Rgba(1, 0.75f, 0.3f, 1)},
                                    {"coneAngle", 160},
                                    {"gravityModifier", Num(1)},
                                    {"endSizeScale", Num(0.4)},
                                    {"additive", true},
                                    {"maxParticles", 64},
                                    {"seed", 14}}));
  // Engine smoke runs on its own once switched on: thin and pale, then grey, then black on top.
  const float shades[3][2] = {{0.8f, 0.2f}, {0.45f, 0.4f}, {0.06f, 0.6f}};
  const char* smokeNames[3] = {"Engine Smoke 75", "Engine Smoke 50", "Engine Smoke 25"};
  for (int i = 0; i < 3; ++i) {
    const float shade = shades[i][0], alpha = shades[i][1];
    Json s = Particles(smokeNames[i], smokeIds[i], bonnet, up,
                       Json{{"playOnStart", true},
                            {"looping", true},
                            {"emissionRate", 6 + 6 * i},
                            {"startLifetime", Num(2.5)},
                            {"startSpeed", Num(0.8)},
                            {"startSize", Num(0.4)},
                            {"startColor", Rgba(shade, shade, shade, alpha)},
                            {"coneAngle", 30},
                            {"gravityModifier", Num(-0.05)},
                            {"drag", Num(0.8)},
                            {"endSizeScale", 4},
                            {"maxParticles", 64},
                            {"seed", 15 + i}});
    children.push_back(s);
  }
  o["children"] = children;
  return o;
}

Json CarTemplate::DashboardNeedles() const {
  // On the binnacle in front of the driver, the speedometer left of the rev counter. The needles
  // face the driver (turned round), so a growing angle sweeps them clockwise from lower left.
  const Vector3 eye = model_.EyePoint();
  const CarPart* dash = model_.Find("Dashboard");
  const float z = dash ? dash->position.z : eye.z + 0.5f;
  Json o = Object("Dashboard Needles", "", {0, 0, 0});
  o["components"] = Json::array({Component("DashboardInsideCar", Json{{"SpeedArrow", Ref("speed needle")},
                                                                      {"RPMArrow", Ref("rev needle")},
                                                                      {"MaxSpeed", Num(kDialTopSpeed)}})});
  Json children = Json::array();
  for (const auto& [name, id, dx] :
       {std::tuple{"Speed Needle", "speed needle", -0.07f}, std::tuple{"Rev Needle", "rev needle", 0.07f}}) {
    Json needle = Object(name, id, {eye.x + dx, eye.y - 0.22f, z});
    needle["rotation"] = Vec({0, 180, 0});
    Json pointer = Object("Pointer", "", {0, -0.025f, -0.005f});
    pointer["scale"] = Vec({0.006f, 0.05f, 0.003f});
    pointer["components"] = Renderer("meshes/Cube.gltf", {kNeedleMaterial}, false);
    needle["children"] = Json::array({pointer});
    children.push_back(needle);
  }
  o["children"] = children;
  return o;
}

Json CarTemplate::PartsList() const {
  const CarParams& p = model_.Params();
  Json panels = Json::array(), glass = Json::array(), lamps = Json::array();
  // An entry is started for every part, but only panels, glass and lamps are put in a list; the
  // rest are dropped.
  for (const CarPart& part : model_.Parts()) {
    Json e = Json::object();
    e["object"] = part.name;
    e["mesh"] = MeshFolder(p.id) + "/" + part.file;
    if (part.kind == PartKind::Panel) {
      e["hingePoint"] = Vec(part.position);
      e["hingeAxis"] = Vec(part.axis);
      // A sliding panel also gets hingePoint and hingeAxis, but a fixed travel in place of the
      // angle limits.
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
      // Glass and lamp parts need at least one material, and the first is taken as the intact one.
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
