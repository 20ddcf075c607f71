/*
 * Turns a set of trailer parameters into meshes, material files and the template that joins them.
 * The small geometry methods place the wheels, coupling and leg, and Build uses them for both the
 * meshes and the template, so the two agree. Build works in a fixed order: materials, then parts,
 * then the template, whose rendered objects look up the materials of parts already added. Objects
 * in the template refer to each other by id, so an id and its references have to change together.
 */
#include "bikegen/BoxTrailerModel.h"

#include <vector>

#include "bikegen/BodyDamage.h"
#include "bikegen/WheelShape.h"
#include "meshkit/MeshBuilder.h"
#include "meshkit/TemplateJson.h"

namespace bikegen {
namespace {

using engine::Json;
using engine::Quaternion;
using engine::Vector3;
using T = meshkit::TemplateJson;

constexpr float kBeamHeight = 0.1f, kFloorThickness = 0.04f;
constexpr float kLegLift = 0.3f;          // how far the support leg winds up while coupled
constexpr float kCouplingReach = 0.7f;    // a car's body this close to the coupling head can couple
constexpr float kWheelBrakeTorque = 400;  // N m a wheel: 0.8 g for the laden trailer on four wheels
constexpr float kRearLampWidth = 0.1f;    // each of the four lenses of a rear cluster
constexpr float kLampHealth = 1.25f;      // as a car's: a nudge leaves it, a 50 km/h hit breaks it

}  // namespace

BoxTrailerModel::BoxTrailerModel(const TrailerParams& params) : p_(params) {}

// Even indices lie on the left (-x), and 0 and 1 on the front axle. Index 2 therefore gives -track
// / 2 and -axleSpacing / 2, the rear left wheel.
Vector3 BoxTrailerModel::WheelCentre(int index) const {
  const float x = (index % 2 == 0 ? -0.5f : 0.5f) * p_.track;
  const float z = (index < 2 ? 0.5f : -0.5f) * p_.axleSpacing;
  return {x, p_.wheelRadius, z};
}

Vector3 BoxTrailerModel::CouplingPoint() const {
  return {0, p_.couplingHeight, 0.5f * p_.boxLength + p_.drawbarLength};
}

// The drawbar runs straight from under the box's front to the coupling head.
float BoxTrailerModel::DrawbarHeight(float z) const {
  // These ends repeat those of the drawbar tubes in Build, so change both together. The height is
  // interpolated linearly and not clamped, and z1 - z0 comes to drawbarLength + 0.18. With a 3 m
  // box, a 1.2 m drawbar, the floor at 0.6 and the coupling at 0.45, it falls from 0.51 at z = 1.2
  // to 0.45 at z = 2.58, passing 0.48 halfway.
  const float z0 = 0.5f * p_.boxLength - 0.3f, y0 = p_.floorHeight - kFloorThickness - 0.5f * kBeamHeight;
  const float z1 = CouplingPoint().z - 0.12f, y1 = p_.couplingHeight;
  return y0 + (y1 - y0) * (z - z0) / (z1 - z0);
}

// The setback is measured backwards from the coupling point, and the height is taken from the
// drawbar there, so the leg stays on the bar when its slope changes.
Vector3 BoxTrailerModel::LegMount() const {
  const float z = CouplingPoint().z - p_.legSetback;
  return {0, DrawbarHeight(z), z};
}

// Measured from the mount, so the foot's underside ends up legClearance above the ground.
float BoxTrailerModel::LegReach() const { return LegMount().y - p_.legClearance; }

GeneratedVehicle BoxTrailerModel::Build() const {
  GeneratedVehicle out;
  out.meshFolder = "meshes/trailer/" + p_.name;
  out.templatePath = "templates/trailers/" + p_.name + ".json";
  const auto mat = [&](const std::string& role) { return "materials/bike/" + p_.name + role + ".json"; };
  const std::string paint = mat("Paint"), chassis = mat("Chassis"), metal = mat("Metal"), tyre = mat("Tyre"),
                    rim = mat("Rim"), tail = mat("TailLight"), marker = mat("MarkerLight"),
                    indicator = mat("Indicator"), reverse = mat("ReverseLight"), broken = mat("LampBroken");
  const engine::Color red{0.8f, 0.05f, 0.04f}, white{0.9f, 0.9f, 0.88f}, amber{0.9f, 0.5f, 0.05f};
  // Each lamp has its dark lens and its lit one; a tail lamp glows at a third of a brake lamp.
  out.materials = {
      {paint, T::Material(p_.paint, 0.5f, 0.3f)},
      {chassis, T::Material(p_.chassis, 0.6f, 0.5f)},
      {metal, T::Material(p_.metal, 0.3f, 0.85f)},
      {tyre, T::Material(p_.tyre, 0.9f, 0.0f)},
      {rim, T::Material(p_.rim, 0.35f, 0.8f)},
      {tail, T::Material({0.35f, 0.015f, 0.015f}, 0.15f, 0.2f)},
      {mat("TailLightOn"),
       T::Material(red, 0.15f, 0.1f, {p_.tailLight.r / 3, p_.tailLight.g / 3, p_.tailLight.b / 3})},
      {mat("BrakeLightOn"), T::Material(red, 0.15f, 0.1f, p_.tailLight)},
      {indicator, T::Material({0.45f, 0.22f, 0.02f}, 0.15f, 0.2f)},
      {mat("IndicatorOn"), T::Material(amber, 0.15f, 0.1f, {3.0f, 1.4f, 0.1f})},
      {reverse, T::Material({0.7f, 0.7f, 0.72f}, 0.1f, 0.5f)},
      {mat("ReverseLightOn"), T::Material(white, 0.1f, 0.1f, {2.5f, 2.5f, 2.5f})},
      {marker, T::Material({0.6f, 0.6f, 0.58f}, 0.15f, 0.3f)},
      {mat("MarkerLightOn"), T::Material(white, 0.15f, 0.1f, p_.markerLight)},
      {broken, T::Material({0.3f, 0.3f, 0.31f}, 0.9f, 0.0f)}};
  // The mesh name drops the last five characters of the file name, the length of ".gltf", so
  // "Body.gltf" gives "Body". Materials are listed in the order the sub-meshes were begun.
  const auto add = [&](const std::string& file, meshkit::MeshBuilder& b, std::vector<std::string> materials) {
    out.parts.push_back(
        {file, b.Finish(p_.name + " " + file.substr(0, file.size() - 5)), std::move(materials)});
  };

  const float L = p_.boxLength, W = p_.boxWidth, H = p_.boxHeight, fh = p_.floorHeight, R = p_.wheelRadius;
  const float tw = p_.tyreWidth, travel = p_.suspensionTravel, wall = 0.03f;
  // The beams hang directly under the floor, whose top is at floorHeight. DrawbarHeight starts
  // from this same height.
  const float beamY = fh - kFloorThickness - 0.5f * kBeamHeight, beamX = 0.4f * W;
  const Vector3 C = CouplingPoint(), leg = LegMount();
  const int seg = p_.segments, ts = 8;
  {  // Body: painted box; ribs, rails, chassis, mudguards, drawbar; the coupling head.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    const float wallY = fh + 0.5f * H;
    for (float s : {-1.0f, 1.0f}) {
      b.Box({s * (0.5f * W - 0.5f * wall), wallY, 0}, {wall, H, L});
      // The end walls fit between the side walls: at a width of 1.5 they are 1.44 wide, which
      // keeps the corners from overlapping.
      b.Box({0, wallY, s * (0.5f * L - 0.5f * wall)}, {W - 2 * wall, H, wall});
    }
    b.Box({0, fh + H - 0.5f * wall, 0}, {W - 2 * wall, wall, L - 2 * wall});
    b.BeginSubMesh();
    b.Box({0, fh - 0.5f * kFloorThickness, 0}, {W, kFloorThickness, L});
    for (float s : {-1.0f, 1.0f}) {
      const float x = s * (0.5f * W + 0.012f);
      // Both ends of the loop are included, so ribs + 2 posts are made, and zero ribs still leaves
      // the corner posts. The 0.025 inset is half a post's width and keeps the end posts flush
      // with the box. Three ribs on a 3 m box stand at -1.475, -0.7375, 0, 0.7375 and 1.475.
      for (int k = 0; k <= p_.ribs + 1; ++k)  // the two ends are corner posts
        b.Box({x, wallY, -0.5f * L + 0.025f + (L - 0.05f) * k / (p_.ribs + 1)}, {0.025f, H, 0.05f});
      b.Box({x, fh + H - 0.02f, 0}, {0.03f, 0.04f, L});
      b.Box({x, fh + 0.02f, 0}, {0.03f, 0.04f, L});
      // Here s picks the front or rear end instead of a side.
      b.Box({0, fh + H - 0.02f, s * (0.5f * L + 0.012f)}, {W, 0.04f, 0.03f});
      b.Box({s * beamX, beamY, 0}, {0.06f, kBeamHeight, L - 0.05f});
      // Mudguard over each side's pair: an arc round each wheel joined by a flat top.
      const float gx = s * 0.5f * p_.track, gr = R + 0.04f + 0.5f * travel, half = 0.5f * tw + 0.03f;
      for (int axle = 0; axle < 2; ++axle) {
        const Vector3 centre{gx, R, (axle == 0 ? 0.5f : -0.5f) * p_.axleSpacing};
        // The arcs are mirror images, each covering its wheel's far side; the stretch between the
        // axles is left to the flat top.
        const float from = axle == 0 ? 0.0f : -80.0f, to = axle == 0 ? 80.0f : 0.0f;
        // The profile is a bare line without thickness, so it is turned twice, once for each face.
        for (bool outside : {true, false})
          b.Lathe(centre, {{-half, gr}, {half, gr}}, seg / 2, outside, from, to);
      }
      b.Box({gx, R + gr, 0}, {2 * half, 0.006f, p_.axleSpacing});
      const float inner = 0.5f * p_.track - half;  // the guard's inner edge, off the wall
      // The bracket bridges the gap between wall and guard, with 0.01 sunk into each. With a width
      // of 1.5, a track of 1.8 and a 0.16 tyre, the inner edge is at 0.79, so the bracket is 0.06
      // wide and centred at 0.77.
      b.Box({s * 0.5f * (0.5f * W + inner), R + gr - 0.01f, 0}, {inner - 0.5f * W + 0.02f, 0.02f, 0.3f});
      // Torsion axle stubs from the beam to each hub.
      for (int axle = 0; axle < 2; ++axle) {
        const float z = (axle == 0 ? 0.5f : -0.5f) * p_.axleSpacing;
        b.Tube({s * beamX, R + 0.02f, z}, {gx - s * (0.5f * tw + 0.01f), R, z}, 0.03f, ts);
        // The hanger fills the height from hub to beam, so beamY has to be above the wheel radius
        // for it to have a positive size.
        b.Box({s * beamX, 0.5f * (beamY + R), z}, {0.07f, beamY - R, 0.08f});
      }
      // Drawbar arm from under the box to the coupling head.
      b.Tube({s * beamX, beamY, 0.5f * L - 0.3f}, {0, C.y, C.z - 0.12f}, 0.035f, ts);
    }
    // The length is multiplied by k before the division, which keeps it in floats: the members
    // fall 0.1 from each end and in the middle.
    for (int k = 0; k < 3; ++k)
      b.Box({0, beamY, -0.5f * L + 0.1f + (L - 0.2f) * k / 2}, {2 * beamX, 0.06f, 0.06f});
    // The two drawbar arms close from beamX to zero, so their half-width at the leg follows from
    // similar triangles. With beamX 0.6, arms running from z = 1.2 to 2.58 and the leg at 2.1, it
    // is 0.6 * 0.48 / 1.38, about 0.21.
    const float armX = beamX * (C.z - 0.12f - leg.z) / (C.z - 0.12f - (0.5f * L - 0.3f));
    b.Tube({-armX, leg.y, leg.z}, {armX, leg.y, leg.z}, 0.025f, ts);  // the leg's cross member
    b.Box({0, fh - 0.1f, -0.5f * L - 0.03f}, {W, 0.06f, 0.05f});      // rear bumper carrying the lamps
    b.BeginSubMesh();
    b.Box({0, C.y + 0.02f, C.z - 0.07f}, {0.1f, 0.09f, 0.2f});
    b.Ellipsoid({0, C.y + 0.03f, C.z}, {0.06f, 0.05f, 0.07f}, Quaternion::Identity(), seg / 2, 6);
    add("Body.gltf", b, {paint, chassis, metal});
  }
  const float reach = LegReach();
  {  // Support leg, from its clamp on the cross member down to the foot; crank on top.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    b.Tube({0, 0.12f, 0}, {0, -0.25f, 0}, 0.03f, ts);
    b.Tube({0, -0.25f, 0}, {0, -reach + 0.02f, 0}, 0.022f, ts);
    // The plate is 0.02 thick and centred 0.01 above -reach, so its underside is exactly at
    // -reach.
    b.Box({0, -reach + 0.01f, 0}, {0.16f, 0.02f, 0.16f});
    b.Path({{0, 0.12f, 0}, {0, 0.16f, 0}, {0.12f, 0.16f, 0}, {0.12f, 0.24f, 0}}, 0.008f, ts);
    add("SupportLeg.gltf", b, {metal});
  }
  {  // Lamps: housing and lens facing -z (the rear cluster's four) or +z (marker).
    for (int kind = 0; kind < 2; ++kind) {
      const float facing = kind == 0 ? -1.0f : 1.0f, width = kind == 0 ? kRearLampWidth : 0.16f;
      meshkit::MeshBuilder b;
      b.BeginSubMesh();
      b.Box({0, 0, -facing * 0.012f}, {width, 0.07f, 0.03f});
      b.BeginSubMesh();
      // The lens is the second sub-mesh of both lamps, which GlassMaterialIndex below depends on.
      // Its face is at 0.018 and the housing's at 0.003, so it stands 15 mm proud.
      b.Box({0, 0, facing * 0.008f}, {width - 0.015f, 0.055f, 0.02f});
      add(kind == 0 ? "RearLamp.gltf" : "MarkerLight.gltf", b, {chassis, kind == 0 ? tail : marker});
    }
  }
  // One wheel is built and the left one mirrored from it, so the two sides cannot drift apart.
  const std::unique_ptr<engine::Mesh> right =
      WheelShape::Build({R, tw, 0.62f, seg, 0, 0}, p_.name + " WheelRight");
  out.parts.push_back({"WheelLeft.gltf", meshkit::MirrorX(*right, p_.name + " WheelLeft"), {tyre, rim}});
  out.parts.push_back({"WheelRight.gltf", right->Clone(), {tyre, rim}});
  // back() has to be the right wheel just pushed, so nothing may be added in between.
  out.parts.back().mesh->SetName(p_.name + " WheelRight");

  // The template.
  const std::string folder = out.meshFolder + "/";
  const auto rendered = [&](const std::string& name, const std::string& id, const Vector3& at,
                            const std::string& file) {
    // The part must already be in out.parts, since Find returns null for an unknown file and its
    // result is used at once.
    Json o = T::Object(name, id, at);
    o["components"] = T::Renderer(folder + file, out.Find(file)->materials);
    return o;
  };
  Json root = Json::object();
  root["name"] = p_.name;
  root["layer"] = "Vehicle";
  const float drawbarY = 0.5f * (beamY + C.y);
  // The first box runs from 0.1 below the floor's top to the roof, taking in the floor. The second
  // covers the drawbar from the box's front to the coupling point, as a level box at the mean
  // height of the bar's two ends.
  root["components"] = Json::array(
      {T::Component("RigidBody", Json{{"mass", T::Num(p_.mass)},
                                      {"drag", 0},
                                      {"angularDrag", 0.05},
                                      {"useGravity", true},
                                      {"isKinematic", false},
                                      {"allowSleeping", false},
                                      {"maxAngularVelocity", 7}}),
       T::Component("BoxCollider", Json{{"center", T::Vec({0, fh + 0.5f * H - 0.05f, 0})},
                                        {"size", T::Vec({W, H + 0.1f, L})}}),
       T::Component("BoxCollider", Json{{"center", T::Vec({0, drawbarY, 0.5f * (0.5f * L + C.z)})},
                                        {"size", T::Vec({0.3f, 0.12f, C.z - 0.5f * L})}})});
  // These serve as both names and ids, in the index order of WheelCentre. The wheel references,
  // the undented list and the wheel objects all use them.
  const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  Json trailer = Json::object();
  trailer["VehicleName"] = p_.name;
  Json wheelRefs = Json::array();
  for (const char* w : names) wheelRefs.push_back(T::Ref(w));
  trailer["Wheels"] = wheelRefs;
  trailer["COM"] = T::Ref("com");
  trailer["BaseViews"] = Json::array({Json{{"ref", "body"}, {"component", "MeshRenderer"}}});
  trailer["TrailerConnectorPosition"] = T::Ref("trailerConnectorPosition");
  trailer["TrailerSupportObject"] = T::Ref("trailerSupportObject");
  // Coupled, the leg is wound up clear of bumps; parked, it stands where it was made.
  trailer["ConnectedSupportPosition"] = T::Vec(leg + Vector3{0, kLegLift, 0});
  // The same point as the leg object's own position below, so the parked leg matches the
  // template's placement.
  trailer["DisconnectedSupportPosition"] = T::Vec(leg);
  root["components"].push_back(T::Component("TrailerController", trailer));
  // Its lamps follow the towing car's through this once coupled.
  root["components"].push_back(T::Component("CarLighting", Json::object()));
  root["components"].push_back(
      T::Component("VehicleDamageController", BodyDamage({names[0], names[1], names[2], names[3]})));

  Json children = Json::array();
  // The axles are symmetric about the origin, so a centre of mass 5% of the length ahead of it
  // puts some weight on the drawbar; on a 3 m box that is 0.15 m.
  children.push_back(T::Object("COM", "com", {0, fh + 0.3f * H, 0.05f * L}));
  children.push_back(rendered("Body", "body", {0, 0, 0}, "Body.gltf"));
  children.push_back(T::Object("TrailerConnectorPosition", "trailerConnectorPosition", C));
  {
    // What a car's hitch finds: a trigger around the coupling head on the couplings' layer.
    Json coupling = T::Object("Coupling Trigger", "", C);
    coupling["layer"] = "TrailerConnector";
    coupling["components"] = Json::array(
        {T::Component("SphereCollider", Json{{"isTrigger", true}, {"radius", T::Num(kCouplingReach)}})});
    children.push_back(coupling);
  }
  Json legObject = rendered("TrailerSupportObject", "trailerSupportObject", leg, "SupportLeg.gltf");
  // Only the foot plate collides, with the same box as in its mesh; the tubes and crank have no
  // collider.
  legObject["components"].push_back(T::Component(
      "BoxCollider",
      Json{{"center", T::Vec({0, -reach + 0.01f, 0})}, {"size", T::Vec({0.16f, 0.02f, 0.16f})}}));
  children.push_back(legObject);
  // Glass that lights up: dark lens, lit lens, a broken one; the brake lamps fade like a car's.
  const auto lamp = [&](const std::string& name, const Vector3& at, const std::string& file,
                        const std::string& type, const std::string& on, bool soft) {
    Json o = rendered(name, "", at, file);
    // This relies on the order of the entries Renderer returns: the second has to be the one
    // holding castShadows.
    o["components"][1]["fields"]["castShadows"] = false;
    Json fields{{"CarLightType", type},         {"OnLightMaterial", on},     {"BrokenGlassMaterial", broken},
                {"GlassMaterialIndex", 1},      {"SoundShardsType", "Easy"}, {"IsSoftSwitch", soft},
                {"Health", T::Num(kLampHealth)}};
    // Intensity is written only for lamps that fade; the others carry no such key.
    if (soft) fields["Intensity"] = 1;
    o["components"].push_back(T::Component("LightObject", fields));
    return o;
  };
  struct RearLamp {
    const char* name;
    const char* type;  // per side: the indicator's is filled in below
    const char* on;
    bool soft;
  };
  const RearLamp rear[4] = {{"Indicator", "", "IndicatorOn", false},
                            {"Brake Light", "Brake", "BrakeLightOn", true},
                            {"Tail Light", "Main", "TailLightOn", false},
                            {"Reverse Light", "Reverse", "ReverseLightOn", false}};
  for (float s : {-1.0f, 1.0f}) {
    const std::string side = s < 0 ? "L" : "R";
    for (int k = 0; k < 4; ++k) {
      // The indicator is the one lamp whose type depends on the side, so its table entry is left
      // blank and replaced here.
      const std::string type = k == 0 ? (s < 0 ? "TurnLeft" : "TurnRight") : rear[k].type;
      // k counts inwards from the side, one lamp width at a time. On a 1.5 m wide box the right
      // cluster is centred at 0.68, 0.58, 0.48 and 0.38, with the indicator outermost. The
      // housings reach slightly into the bumper, so no gap shows.
      const Vector3 at{s * (0.5f * W - 0.07f - k * kRearLampWidth), fh - 0.1f, -0.5f * L - 0.07f};
      children.push_back(lamp(std::string(rear[k].name) + " " + side, at, "RearLamp.gltf", type,
                              mat(rear[k].on), rear[k].soft));
    }
    // The marker shares the type "Main" with the tail lamps, so both answer to the same kind of
    // light.
    children.push_back(lamp("Marker Light " + side,
                            {s * (0.5f * W - 0.12f), fh + H - 0.08f, 0.5f * L + 0.017f}, "MarkerLight.gltf",
                            "Main", mat("MarkerLightOn"), false));
  }
  for (int i = 0; i < 4; ++i) {
    // The wheel object is raised by half the travel and its view lowered by the same amount, so
    // the drawn wheel starts at WheelCentre. With a radius of 0.3 and a travel of 0.1, the object
    // is at 0.35 and the view at 0.3. Change both offsets together.
    Json wheel = T::Object(names[i], names[i], WheelCentre(i) + Vector3{0, 0.5f * travel, 0});
    Json collider{
        {"radius", T::Num(R)},
        {"mass", 15},
        {"wheelDampingRate", 0.25},
        {"suspensionDistance", T::Num(travel)},
        {"forceAppPointDistance", 0},
        {"suspensionSpring",
         Json{{"spring", T::Num(p_.spring)}, {"damper", T::Num(p_.damper)}, {"targetPosition", 0.5}}}};
    // The path must match the name given to the child view below, or the reference will not lead
    // to it.
    const Json wheelFields{{"MaxBrakeTorque", T::Num(kWheelBrakeTorque)},
                           {"WheelView", Json{{"ref", names[i]}, {"path", std::string(names[i]) + " View"}}}};
    wheel["components"] =
        Json::array({T::Component("WheelCollider", collider), T::Component("Wheel", wheelFields)});
    wheel["children"] = Json::array({rendered(std::string(names[i]) + " View", "", {0, -0.5f * travel, 0},
                                              i % 2 == 0 ? "WheelLeft.gltf" : "WheelRight.gltf")});
    children.push_back(wheel);
  }
  root["children"] = children;
  out.templateJson = root;
  return out;
}

}  // namespace bikegen
