#include "bikegen/MotorbikeModel.h"

#include <initializer_list>
#include <string>
#include <utility>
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

// Two points of a grip curve, each a slip and its value, with a stiffness of 1. The forward curve
// below passes through 1.0 at slip 0.4 and 0.5 at slip 0.8. The four arguments are plain floats,
// so a swapped pair still compiles.
Json Friction(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue) {
  return Json{{"extremumSlip", T::Num(extremumSlip)},
              {"extremumValue", T::Num(extremumValue)},
              {"asymptoteSlip", T::Num(asymptoteSlip)},
              {"asymptoteValue", T::Num(asymptoteValue)},
              {"stiffness", 1}};
}

// A keyed curve in the content format: [[time, value], ...].
Json Curve(std::initializer_list<std::pair<float, float>> keys) {
  Json out = Json::array();
  for (const auto& [t, v] : keys) out.push_back(Json::array({T::Num(t), T::Num(v)}));
  return out;
}

// The rider's machine as tuned: a 200 kg bike with a high-revving engine, six gears (86 km/h in
// first, 230 in sixth), leaning up to 42 degrees at speed, and the crash limits of the bike's code.
Json BikeDesignerValues() {
  return Json{{"StartEngineDellay", 0.5},
              {"Engine",
               {{"MaxMotorTorque", 42},
                {"MotorTorqueFromRpmCurve",
                 Curve({{1, 0.45f}, {3, 0.7f}, {6, 0.95f}, {8.5f, 1}, {10.5f, 0.85f}, {11.5f, 0.7f}})},
                {"MaxRPM", 11500},
                {"MinRPM", 1200},
                {"CutOffRPM", 11000},
                {"TargetCutOffRPM", 10500},
                {"RPMToNextGear", 10200},
                {"RPMToPrevGearDiff", 3500},
                {"ProbabilityBackfire", 0.1}}},
              {"Gearbox",
               {{"ChangeUpGearTime", 0.12},
                {"ChangeDownGearTime", 0.1},
                {"AutomaticGearBox", true},
                {"GearsRatio", Json::array({2.6, 1.9, 1.5, 1.25, 1.08, 0.96})},
                {"MainRatio", 5.5},
                {"HasRGear", true},
                {"ReversGearRatio", 3}}},
              {"Steer",
               {{"MaxSteerAngle", 25},
                // Full input at each speed turns on the radius where the lean below balances the
                // bike: steering angle atan(g wheelbase tan(lean) / v^2), over the 25 degrees.
                {"SteerLimitCurve", Curve({{0, 1},
                                           {3, 0.89f},
                                           {5, 0.65f},
                                           {8, 0.38f},
                                           {11, 0.233f},
                                           {15, 0.135f},
                                           {22, 0.065f},
                                           {30, 0.035f},
                                           {45, 0.016f}})},
                // The rates are scaled by the limit above: at speed the bar still comes back to
                // centre within a few hundredths of a second.
                {"SteerChangeSpeedToVelocity", Curve({{0, 600}, {45, 1000}})},
                {"SteerChangeSpeedFromVelocity", Curve({{0, 600}, {45, 1000}})},
                // Two wheels do not drift: no counter-steer, no yaw help.
                {"MaxVelocityAngleForHelp", 0},
                // A locked rear wheel under the forward-shifted weight of a stoppie slides out
                // and spins the bike: ABS lets it go before that.
                {"ABS", 1},
                {"HelpDriftIntensity", 0}}},
              {"Bike",
               {{"SpeedRollAngle",
                 Curve({{0, 0}, {3, 15}, {5, 28}, {8, 38}, {11, 42}, {15, 44}, {22, 45}, {30, 45}})},
                {"RollAngualrLimit", Curve({{0, 0}, {3, 0.5f}, {15, 1.6f}, {45, 3}, {90, 4}})},
                {"WheelOffsetInMaxRoll", 0.1},
                {"MaxHeightDiffWheelsForChangeCom", 1},
                {"MaxPitchAngularInAir", 2},
                {"MaxYawAngularInAir", 2},
                {"MaxReverseSpeedForCrash", 5},
                {"MaxSqrGForceForCrash", 100},
                {"TargetReverseSpeed", 3},
                // Leaning forwards under the brake the bike tips onto its front wheel, the rear
                // about 0.2 m up, and back down within half a second; the front brake takes it all.
                {"StoppieMaxPitch", 12},
                {"StoppieMinSpeed", 4},
                {"StoppiePitchRate", 1.5},
                {"StoppieBrakeTorque", 500}}}};
}

}  // namespace

MotorbikeModel::MotorbikeModel(const BikeParams& params) : p_(params) {}

Vector3 MotorbikeModel::FrontAxle() const { return {0, p_.wheelRadius, 0.5f * p_.wheelbase}; }
Vector3 MotorbikeModel::RearAxle() const { return {0, p_.wheelRadius, -0.5f * p_.wheelbase}; }
Quaternion MotorbikeModel::SteeringTilt() const { return Quaternion::Euler(-p_.forkRake, 0, 0); }
Vector3 MotorbikeModel::SteeringHead() const {
  // Starts at the front axle and goes up the tilted axis by the fork's length. With a rake of 30
  // degrees and a length of 0.7, the head lies about 0.61 above the axle and 0.35 behind it.
  return FrontAxle() + SteeringTilt() * Vector3{0, p_.forkLength, 0};
}
Vector3 MotorbikeModel::HandlebarClamp() const {
  // The 0.1 equals the height of the fork's upper clamp in Build, so the bar sits on that clamp;
  // change both together.
  return SteeringHead() + SteeringTilt() * Vector3{0, 0.1f, 0};
}
Vector3 MotorbikeModel::SwingArmPivot() const { return {0, p_.pivotHeight, p_.pivotZ}; }

GeneratedVehicle MotorbikeModel::Build() const {
  GeneratedVehicle out;
  out.meshFolder = "meshes/bike/" + p_.name;
  out.templatePath = "templates/bikes/" + p_.name + ".json";
  const auto mat = [&](const std::string& role) { return "materials/bike/" + p_.name + role + ".json"; };
  const std::string paint = mat("Paint"), frame = mat("Frame"), metal = mat("Metal"), seat = mat("Seat"),
                    suit = mat("RiderSuit"), helmet = mat("RiderHelmet"), tyre = mat("Tyre"),
                    rim = mat("Rim"), head = mat("Headlight"), tail = mat("TailLight");
  out.materials = {{paint, T::Material(p_.paint, 0.3f, 0.2f)},
                   {frame, T::Material(p_.frame, 0.45f, 0.6f)},
                   {metal, T::Material(p_.metal, 0.25f, 0.9f)},
                   {seat, T::Material(p_.seat, 0.85f, 0.0f)},
                   {suit, T::Material(p_.suit, 0.8f, 0.0f)},
                   {helmet, T::Material(p_.helmet, 0.2f, 0.1f)},
                   {tyre, T::Material(p_.tyre, 0.9f, 0.0f)},
                   {rim, T::Material(p_.rim, 0.3f, 0.85f)},
                   {head, T::Material({0.9f, 0.9f, 0.85f}, 0.1f, 0.2f, p_.headlight)},
                   {tail, T::Material({0.8f, 0.05f, 0.04f}, 0.15f, 0.1f, p_.tailLight)}};

  const int ts = p_.tubeSegments;
  const float R = p_.wheelRadius, travel = p_.suspensionTravel, seatY = p_.seatHeight, tr = p_.tubeRadius;
  const Vector3 F = FrontAxle(), B = RearAxle(), H = SteeringHead(), Hb = HandlebarClamp(),
                Pv = SwingArmPivot();
  const Quaternion tilt = SteeringTilt();
  const Vector3 axisUp = tilt * Vector3{0, 1, 0};
  const float seatZ = Pv.z - 0.2f;
  const auto add = [&](const std::string& file, meshkit::MeshBuilder& b, std::vector<std::string> materials) {
    out.parts.push_back(
        {file, b.Finish(p_.name + " " + file.substr(0, file.size() - 5)), std::move(materials)});
  };

  {  // Frame: paint (tank, side covers, tail, rear guard), tubes, engine and exhaust, seat and pegs.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    b.Ellipsoid({0, seatY + 0.07f, 0.5f * (H.z + seatZ) + 0.1f}, {0.15f, 0.11f, 0.24f},
                Quaternion::Identity(), p_.segments, 10);
    for (float s : {-1.0f, 1.0f}) b.Box({s * 0.12f, seatY - 0.12f, seatZ + 0.1f}, {0.04f, 0.16f, 0.26f});
    b.Ellipsoid({0, seatY + 0.02f, B.z + 0.17f}, {0.1f, 0.07f, 0.21f}, Quaternion::Identity(), p_.segments,
                8);
    // The rear guard clears the tyre at the top of its travel.
    for (bool outside : {true, false})
      b.Lathe(B, {{-0.08f, R + 0.06f + 0.5f * travel}, {0.08f, R + 0.06f + 0.5f * travel}}, p_.segments / 2,
              outside, -120, -20);
    b.BeginSubMesh();
    b.Tube(H - axisUp * 0.02f, H + axisUp * 0.13f, 0.035f, ts);  // head tube
    for (float s : {-1.0f, 1.0f}) {
      b.Path({H + Vector3{s * 0.03f, 0, -0.02f},
              {s * 0.08f, 0.32f, H.z - 0.17f},
              {s * 0.09f, 0.2f, 0.1f},
              {s * 0.09f, 0.21f, -0.05f},
              {s * 0.09f, Pv.y, Pv.z + 0.02f},
              {s * 0.08f, seatY - 0.06f, Pv.z - 0.12f}},
             tr, ts);
      b.Path({H + axisUp * 0.1f + Vector3{s * 0.03f, 0, 0},
              {s * 0.08f, seatY - 0.04f, Pv.z - 0.05f},
              {s * 0.08f, seatY - 0.02f, B.z + 0.12f}},
             tr, ts);
    }
    b.Tube({-0.11f, Pv.y, Pv.z}, {0.11f, Pv.y, Pv.z}, 0.02f, ts);
    b.BeginSubMesh();
    b.Box({0, 0.36f, 0.05f}, {0.28f, 0.24f, 0.42f});                                            // crankcase
    b.Box({0, 0.58f, 0.16f}, {0.2f, 0.2f, 0.18f});                                              // cylinder
    for (int k = 0; k < 4; ++k) b.Box({0, 0.52f + 0.045f * k, 0.16f}, {0.26f, 0.012f, 0.22f});  // fins
    b.Box({0, 0.71f, 0.16f}, {0.18f, 0.07f, 0.16f});  // cylinder head
    b.Path({{0.06f, 0.62f, 0.26f},
            {0.08f, 0.55f, 0.36f},
            {0.12f, 0.3f, 0.33f},
            {0.15f, 0.2f, 0.15f},
            {0.17f, 0.24f, -0.15f}},
           0.025f, ts);
    b.Tube({0.17f, 0.24f, -0.15f}, {0.18f, 0.4f, B.z + 0.08f}, 0.05f, ts * 2);  // silencer
    b.BeginSubMesh();
    b.Ellipsoid({0, seatY, seatZ}, {0.14f, 0.05f, 0.3f}, Quaternion::Identity(), p_.segments, 8);
    for (float s : {-1.0f, 1.0f}) b.Tube({s * 0.11f, 0.32f, -0.1f}, {s * 0.2f, 0.32f, -0.1f}, 0.014f, ts);
    add("Frame.gltf", b, {paint, frame, metal, seat});
  }

  const float fl = p_.forkLength;
  {  // Front fork in the steering frame (+y up the axis): sliders, stanchions, clamps, axle, guard.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    for (float s : {-1.0f, 1.0f}) {
      b.Tube({s * 0.075f, -fl - 0.02f, 0}, {s * 0.075f, -fl + 0.32f, 0}, 0.028f, ts);
      b.Tube({s * 0.075f, -fl + 0.3f, 0}, {s * 0.075f, 0.12f, 0}, 0.02f, ts);
    }
    b.Box({0, 0, 0}, {0.22f, 0.035f, 0.07f});
    b.Box({0, 0.1f, 0}, {0.22f, 0.03f, 0.06f});
    b.Tube({-0.1f, -fl, 0}, {0.1f, -fl, 0}, 0.012f, ts);
    b.BeginSubMesh();
    for (bool outside : {true, false})
      b.Lathe({0, -fl, 0}, {{-0.055f, R + 0.04f}, {0.055f, R + 0.04f}}, p_.segments / 2, outside, -45, 70);
    add("FrontFork.gltf", b, {metal, paint});
  }
  {  // Handlebar in the steering frame: the bar with its rise and pull-back, clamp, grips, mirrors.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    b.Path({{-0.34f, 0.06f, -0.12f},
            {-0.22f, 0.05f, -0.08f},
            {-0.08f, 0, 0},
            {0.08f, 0, 0},
            {0.22f, 0.05f, -0.08f},
            {0.34f, 0.06f, -0.12f}},
           0.011f, ts);
    b.Box({0, 0, 0}, {0.07f, 0.04f, 0.05f});
    for (float s : {-1.0f, 1.0f}) {
      b.Tube({s * 0.2f, 0.05f, -0.07f}, {s * 0.24f, 0.3f, -0.04f}, 0.006f, ts);
      b.Box({s * 0.25f, 0.31f, -0.04f}, {0.1f, 0.06f, 0.015f});
    }
    b.BeginSubMesh();
    for (float s : {-1.0f, 1.0f})
      b.Tube({s * 0.25f, 0.057f, -0.103f}, {s * 0.36f, 0.062f, -0.125f}, 0.017f, ts);
    add("Handlebar.gltf", b, {metal, seat});
  }
  const Vector3 rearAxleInPivot = B - Pv;
  {  // Swing arm in its pivot's frame: two arms to the rear axle and the twin shocks.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    for (float s : {-1.0f, 1.0f}) {
      b.Tube({s * 0.1f, 0, 0.03f}, rearAxleInPivot + Vector3{s * 0.1f, 0, -0.03f}, 0.022f, ts);
      b.Box(rearAxleInPivot + Vector3{s * 0.1f, 0, 0}, {0.015f, 0.06f, 0.08f});
    }
    b.Tube({-0.11f, 0, 0}, {0.11f, 0, 0}, 0.025f, ts);
    b.Tube(rearAxleInPivot + Vector3{-0.11f, 0, 0}, rearAxleInPivot + Vector3{0.11f, 0, 0}, 0.012f, ts);
    b.BeginSubMesh();
    for (float s : {-1.0f, 1.0f}) {
      const Vector3 low = rearAxleInPivot + Vector3{s * 0.1f, 0.03f, 0.1f};
      const Vector3 top = Vector3{s * 0.1f, seatY - 0.06f, B.z + 0.3f} - Pv;
      b.Tube(low, top, 0.014f, ts);
      b.Tube(low + (top - low) * 0.1f, low + (top - low) * 0.7f, 0.028f, ts);  // spring
    }
    add("SwingArm.gltf", b, {frame, metal});
  }
  {  // Rider: seated, leaning into the bars, hands on the grips, feet on the pegs.
    meshkit::MeshBuilder b;
    const Vector3 hip{0, seatY + 0.14f, seatZ - 0.02f};
    const Vector3 shoulder = hip + Vector3{0, 0.44f, 0.2f};
    const Vector3 spine = shoulder - hip;
    b.BeginSubMesh();
    b.Ellipsoid(hip + spine * 0.5f, {0.17f, 0.12f, 0.29f}, Quaternion::FromToRotation({0, 0, 1}, spine),
                p_.segments, 10);
    const int ls = ts + 2;
    for (float s : {-1.0f, 1.0f}) {
      const Vector3 grip = Hb + tilt * Vector3{s * 0.31f, 0.06f, -0.115f};
      const Vector3 sh = shoulder + Vector3{s * 0.19f, -0.03f, 0};
      const Vector3 elbow = (sh + grip) * 0.5f + Vector3{s * 0.06f, -0.06f, -0.02f};
      b.Capsule(sh, elbow, 0.05f, ls);
      b.Capsule(elbow, grip, 0.045f, ls);
      const Vector3 hipSide = hip + Vector3{s * 0.11f, 0, 0.02f};
      const Vector3 knee{s * 0.17f, seatY + 0.08f, Pv.z + 0.22f};
      const Vector3 ankle{s * 0.17f, 0.4f, -0.12f};
      b.Capsule(hipSide, knee, 0.08f, ls);
      b.Capsule(knee, ankle, 0.06f, ls);
    }
    b.BeginSubMesh();
    const Vector3 headCentre = shoulder + Vector3{0, 0.22f, 0.06f};
    b.Ellipsoid(headCentre, {0.13f, 0.14f, 0.15f}, Quaternion::Identity(), p_.segments, 10);
    b.BeginSubMesh();
    b.Ellipsoid(headCentre + Vector3{0, 0, 0.1f}, {0.1f, 0.05f, 0.07f}, Quaternion::Identity(), p_.segments,
                6);
    for (float s : {-1.0f, 1.0f}) {
      b.Ellipsoid(Hb + tilt * Vector3{s * 0.31f, 0.06f, -0.115f}, {0.045f, 0.045f, 0.05f},
                  Quaternion::Identity(), ts * 2, 6);
      b.Box({s * 0.17f, 0.36f, -0.06f}, {0.09f, 0.08f, 0.24f});  // boot on the peg
    }
    add("Rider.gltf", b, {suit, helmet, seat});
  }
  const Vector3 headlightAt{0, 0.03f, 0.15f};  // in the fork's frame
  {                                            // Head lamp: housing and glowing lens, facing +z.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    b.Tube({0, 0, -0.09f}, {0, 0, -0.005f}, 0.085f, p_.segments);
    b.BeginSubMesh();
    b.Ellipsoid({0, 0, 0}, {0.078f, 0.078f, 0.03f}, Quaternion::Identity(), p_.segments, 6);
    add("Headlight.gltf", b, {frame, head});
  }
  const Vector3 tailAt{0, seatY - 0.01f, B.z - 0.06f};
  {  // Tail lamp: housing and glowing lens, facing -z.
    meshkit::MeshBuilder b;
    b.BeginSubMesh();
    b.Box({0, 0, 0.012f}, {0.12f, 0.06f, 0.03f});
    b.BeginSubMesh();
    b.Box({0, 0, -0.008f}, {0.1f, 0.045f, 0.02f});
    add("TailLight.gltf", b, {frame, tail});
  }
  WheelDesign front{R, p_.frontTyreWidth, 0.7f, p_.segments, p_.spokes, 0.15f};
  WheelDesign rear{R, p_.rearTyreWidth, 0.7f, p_.segments, p_.spokes, 0};
  out.parts.push_back({"WheelFront.gltf", WheelShape::Build(front, p_.name + " WheelFront"), {}});
  out.parts.push_back({"WheelRear.gltf", WheelShape::Build(rear, p_.name + " WheelRear"), {}});
  for (size_t i = out.parts.size() - 2; i < out.parts.size(); ++i) {
    out.parts[i].materials = {tyre, rim};
    if (out.parts[i].mesh->SubMeshCount() > 2) out.parts[i].materials.push_back(metal);
  }

  // The template.
  const std::string folder = out.meshFolder + "/";
  const auto rendered = [&](const std::string& name, const std::string& id, const Vector3& at,
                            const std::string& file) {
    Json o = T::Object(name, id, at);
    const VehiclePart* part = out.Find(file);
    o["components"] = T::Renderer(folder + file, part->materials);
    return o;
  };
  Json root = Json::object();
  root["name"] = p_.name;
  root["layer"] = "Vehicle";
  const Vector3 com{0, p_.comHeight, -0.05f};
  root["components"] = Json::array(
      {T::Component("RigidBody", Json{{"mass", T::Num(p_.mass)},
                                      {"drag", 0},
                                      {"angularDrag", 0.05},
                                      {"useGravity", true},
                                      {"isKinematic", false},
                                      {"allowSleeping", false},
                                      {"maxAngularVelocity", 7}}),
       // Engine, tank and seat as one box clear of the ground; the rider as an upright capsule.
       T::Component("BoxCollider",
                    Json{{"center", T::Vec({0, 0.5f * (0.2f + seatY), 0.5f * (H.z + B.z + 0.1f)})},
                         {"size", T::Vec({0.34f, seatY - 0.2f, H.z - B.z - 0.1f})}}),
       T::Component("CapsuleCollider", Json{{"center", T::Vec({0, seatY + 0.38f, seatZ + 0.08f})},
                                            {"radius", 0.18},
                                            {"height", T::Num(0.75)},
                                            {"direction", 1}})});
  Json bike = BikeDesignerValues();
  bike["VehicleName"] = p_.name;
  bike["Wheels"] = Json::array({T::Ref("wheelFront"), T::Ref("wheelRear")});
  bike["COM"] = T::Ref("com");
  bike["BaseViews"] = Json::array({Json{{"ref", "frame"}, {"component", "MeshRenderer"}}});
  for (const char* point :
       {"Handlebar", "FrontFork", "RearForkParent", "RearFork", "FrontComPosition", "RearComPosition"}) {
    std::string id = point;
    id[0] = static_cast<char>(id[0] - 'A' + 'a');
    bike[point] = T::Ref(id);
  }
  bike["EngineDamageableObject"] = T::Ref("engine");
  root["components"].push_back(T::Component("BikeController", bike));
  // The wheels move as parts and the rider is no sheet metal: neither dents.
  root["components"].push_back(
      T::Component("VehicleDamageController", BodyDamage({"wheelFront", "wheelRear", "rider"})));
  const Json tiltEuler = T::Vec({-p_.forkRake, 0, 0});
  Json children = Json::array();
  children.push_back(T::Object("COM", "com", com));
  // The engine's health sits in the engine block, low between the wheels.
  Json engineObject = T::Object("Engine", "engine", {0, 0.5f * (0.2f + seatY) - 0.1f, 0.5f * (H.z + B.z)});
  engineObject["components"] = Json::array({T::Component("DamageableObject", Json{{"Health", 100}})});
  children.push_back(engineObject);
  children.push_back(rendered("Frame", "frame", {0, 0, 0}, "Frame.gltf"));
  children.push_back(rendered("Rider", "rider", {0, 0, 0}, "Rider.gltf"));
  Json fork = rendered("FrontFork", "frontFork", H, "FrontFork.gltf");
  fork["rotation"] = tiltEuler;
  Json lamp = rendered("Headlight", "headlight", headlightAt, "Headlight.gltf");
  lamp["rotation"] = T::Vec({p_.forkRake, 0, 0});  // level again, whatever the rake
  fork["children"] = Json::array({lamp});
  children.push_back(fork);
  Json bar = rendered("Handlebar", "handlebar", Hb, "Handlebar.gltf");
  bar["rotation"] = tiltEuler;
  children.push_back(bar);
  Json pivot = T::Object("RearForkParent", "rearForkParent", Pv);
  pivot["children"] = Json::array({rendered("RearFork", "rearFork", {0, 0, 0}, "SwingArm.gltf")});
  children.push_back(pivot);
  children.push_back(rendered("TailLight", "tailLight", tailAt, "TailLight.gltf"));
  children.push_back(T::Object("FrontComPosition", "frontComPosition", com + Vector3{0, 0, p_.comShift}));
  children.push_back(T::Object("RearComPosition", "rearComPosition", com - Vector3{0, 0, p_.comShift}));
  // Front wheel first: the bike's code takes the first wheel as the front one.
  for (int i = 0; i < 2; ++i) {
    const bool isFront = i == 0;
    // The object sits at the resting axle and its collider's travel starts half of it higher: the
    // wheel rests on the object's origin, where the bike's code expects the fork and arm to meet it.
    Json wheel = T::Object(isFront ? "Wheel Front" : "Wheel Rear", isFront ? "wheelFront" : "wheelRear",
                           isFront ? F : B);
    Json collider{
        {"center", T::Vec({0, 0.5f * travel, 0})},
        {"radius", T::Num(R)},
        {"mass", isFront ? 10 : 12},
        {"wheelDampingRate", 0.25},
        {"suspensionDistance", T::Num(travel)},
        {"forceAppPointDistance", 0},
        {"suspensionSpring",
         Json{{"spring", T::Num(p_.spring)}, {"damper", T::Num(p_.damper)}, {"targetPosition", 0.5}}},
        {"forwardFriction", Friction(0.4f, 1.0f, 0.8f, 0.5f)},
        {"sidewaysFriction", Friction(0.2f, 1.0f, 0.5f, 0.75f)}};
    const std::string view = isFront ? "Wheel Front View" : "Wheel Rear View";
    // The front steers and brakes harder; the rear drives and holds the hand brake. Harder brakes
    // (250 and 160 N m) pitch the bike over its front wheel from 100 km/h.
    const Json bikeWheel{{"SteerPercent", isFront ? 1 : 0},
                         {"DriveWheel", !isFront},
                         {"MaxBrakeTorque", isFront ? 200 : 150},
                         {"HandBrakeWheel", !isFront},
                         {"WheelView", Json{{"ref", isFront ? "wheelFront" : "wheelRear"}, {"path", view}}}};
    wheel["components"] =
        Json::array({T::Component("WheelCollider", collider), T::Component("BikeWheel", bikeWheel)});
    wheel["children"] =
        Json::array({rendered(view, "", {0, 0, 0}, isFront ? "WheelFront.gltf" : "WheelRear.gltf")});
    children.push_back(wheel);
  }
  root["children"] = children;
  out.templateJson = root;
  return out;
}

}  // namespace bikegen
