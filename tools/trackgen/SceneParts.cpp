/*
 * Builds the JSON of scene objects and particle templates, together with the angle and sampling
 * arithmetic they need. Object and Component make the two basic shapes, and other builders add
 * layers, tags, rotations and component lists to them and return the result by value. Positions
 * and headings pass through Round on the way in, while fixed settings such as colours are written
 * as they stand. Nothing here keeps state or writes a file. DuskCamera depends on the component
 * order inside Camera, and GroundDetection refers to the templates of SurfaceEffects through the
 * shared EffectPath.
 */
#include "trackgen/SceneParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "meshkit/TemplateJson.h"

namespace trackgen {

using engine::Json;
using engine::Vector3;

// Keeps three decimals, with halves going away from zero: 1.23456 becomes 1.235. A tiny negative
// such as -0.0004 first gives -0.0, which compares equal to 0 and is then replaced by plain 0.0.
double SceneParts::Round(double v) {
  const double r = std::round(v * 1000.0) / 1000.0;
  return r == 0 ? 0.0 : r;  // no "-0"
}

Json SceneParts::Vec(const Vector3& v) { return Json::array({Round(v.x), Round(v.y), Round(v.z)}); }

// A zero position is left out of the object, so code that reads the result back must not count on
// a "position" key.
Json SceneParts::Object(const std::string& name, const Vector3& position) {
  Json o = Json::object();
  o["name"] = name;
  if (position != Vector3::Zero()) o["position"] = Vec(position);
  return o;
}

// Without fields the "fields" key is absent altogether, as for FreeCamera or the BoxCollider of
// Box. Code that edits a component afterwards has to know that its builder passed some.
Json SceneParts::Component(const std::string& type, Json fields) {
  Json c = Json::object();
  c["type"] = type;
  if (!fields.empty()) c["fields"] = std::move(fields);
  return c;
}

// Collider and filter share one mesh path, so what is seen and what is hit have the same shape.
// The object stays at the origin, which means the mesh's vertices must already be in scene
// coordinates. The order of `materials` has to follow the order of the sub-meshes.
Json SceneParts::MeshObject(const std::string& name, const std::string& layer, const std::string& meshPath,
                            const std::vector<std::string>& materials, const std::string& ground) {
  Json o = Object(name, Vector3::Zero());
  o["layer"] = layer;
  Json components = Json::array();
  components.push_back(Component("MeshCollider", {{"sharedMesh", meshPath}}));
  components.push_back(Component("MeshFilter", {{"sharedMesh", meshPath}}));
  // Surfaces one drives on lie flat: their shadows would fall on nothing but themselves, and drawing
  // the biggest meshes of the scene into the shadow map again costs more than the rest of the frame.
  Json renderer = {{"materials", materials}};
  if (!ground.empty()) renderer["castShadows"] = false;
  components.push_back(Component("MeshRenderer", std::move(renderer)));
  if (!ground.empty()) components.push_back(Component("ObjectGroundEntity", {{"GroundType", ground}}));
  o["components"] = std::move(components);
  return o;
}

// The cube mesh has sides of one unit, so `size` can be written directly as the scale: {4, 1, 2}
// gives a box 4 wide, 1 high and 2 deep around `centre`. Unlike MeshObject, a ground kind here
// does not switch off shadows.
Json SceneParts::Box(const std::string& name, const std::string& layer, const Vector3& centre,
                     const Vector3& size, float headingDegrees, const std::string& material,
                     const std::string& ground) {
  Json o = Object(name, centre);
  o["layer"] = layer;
  if (headingDegrees != 0) o["rotation"] = Json::array({0, Round(headingDegrees), 0});
  o["scale"] = Vec(size);
  Json components = Json::array();
  components.push_back(Component("BoxCollider"));
  components.push_back(Component("MeshFilter", {{"sharedMesh", "meshes/Cube.gltf"}}));
  components.push_back(Component("MeshRenderer", {{"materials", Json::array({material})}}));
  if (!ground.empty()) components.push_back(Component("ObjectGroundEntity", {{"GroundType", ground}}));
  o["components"] = std::move(components);
  return o;
}

Json SceneParts::Sun(const Vector3& rotation) {
  Json o = Object("Sun", {0, 80, 0});
  o["rotation"] = Vec(rotation);
  o["components"] = Json::array({Component(
      "Light", {{"type", "Directional"}, {"color", "#fff2dc"}, {"intensity", 1.3}, {"shadows", true}})});
  return o;
}

// Differs from Sun in colour and in strength, 0.35 against 1.3. Both objects are called "Sun", so
// a scene takes one or the other.
Json SceneParts::DuskSun(const Vector3& rotation) {
  Json o = Object("Sun", {0, 80, 0});
  o["rotation"] = Vec(rotation);
  o["components"] = Json::array({Component(
      "Light", {{"type", "Directional"}, {"color", "#ff9a5c"}, {"intensity", 0.35}, {"shadows", true}})});
  return o;
}

// Heading 0 looks along +z and 90 along +x; -x comes out of atan2 as -90 and is moved to 270. The
// pitch is negated because looking down counts as positive: direction (0, -1, 1) gives pitch 45
// and heading 0. The length of `direction` does not matter, and a zero vector gives zero angles.
Vector3 SceneParts::LookRotation(const Vector3& direction) {
  const double horizontal = std::hypot(direction.x, direction.z);
  double yaw = std::atan2(direction.x, direction.z) * 180.0 / 3.14159265358979323846;
  if (yaw < 0) yaw += 360;
  const double pitch = -std::atan2(direction.y, horizontal) * 180.0 / 3.14159265358979323846;
  return {static_cast<float>(pitch), static_cast<float>(yaw), 0};
}

std::vector<size_t> SceneParts::EvenSamples(size_t samples, size_t first, double spacing, double length) {
  // At least three samples are returned, however short the line. Both `samples` and `spacing` must
  // be above zero, as they are divisors.
  const size_t count = std::max<size_t>(3, static_cast<size_t>(std::lround(length / spacing)));
  std::vector<size_t> out;
  // Adding count / 2 before dividing rounds to the nearest sample, so rounding errors do not pile
  // up at the end of the loop. With 10 samples, length 100 and spacing 25, count is 4 and the
  // offsets are 0, 3, 5 and 8, leaving 2 to close the loop. The final modulo wraps a `first` near
  // the end: from 9 they become 9, 2, 4 and 7.
  for (size_t k = 0; k < count; ++k) out.push_back((first + (k * samples + count / 2) / count) % samples);
  return out;
}

Json SceneParts::Camera(const Vector3& position, const Vector3& target) {
  Json o = Object("Main Camera", position);
  o["tag"] = "MainCamera";
  o["rotation"] = Vec(LookRotation(target - position));
  // Camera must stay second in this list, since DuskCamera reaches it by index.
  o["components"] =
      Json::array({Component("FreeCamera"), Component("Camera", {{"fieldOfView", 55},
                                                                 {"nearClip", 0.3},
                                                                 {"farClip", 3000},
                                                                 {"clear", "Sky"},
                                                                 {"skyTop", {0.09, 0.22, 0.58}},
                                                                 {"skyHorizon", {0.62, 0.72, 0.86}},
                                                                 {"skyBottom", {0.3, 0.28, 0.26}}})});
  return o;
}

Json SceneParts::DuskCamera(const Vector3& position, const Vector3& target) {
  Json o = Camera(position, target);
  // Index 1 is the Camera component. The reference points into `o`, so the three assignments below
  // replace the daytime sky in place and leave field of view and clip distances as Camera set
  // them.
  Json& camera = o["components"][1]["fields"];
  camera["skyTop"] = {0.02, 0.03, 0.09};
  camera["skyHorizon"] = {0.42, 0.2, 0.12};
  camera["skyBottom"] = {0.04, 0.035, 0.035};
  return o;
}

namespace {

// Dust and smoke emitted one particle at a time from the wheels: the surface effects scale each
// particle's size (never under a metre) and life by speed or tyre heat.
struct SurfaceEffect {
  const char* name;
  double r, g, b, a;
  double lifetime, size, speed, gravity, drag, endSize;
};
// Row order counts: SurfaceEffects hands out seeds from 21 upwards, TyreSmoke 21 to DesertDust 25.
// A row put in the middle changes the seed, and so the file text, of those after it. Add new rows
// at the end.
constexpr SurfaceEffect kSurfaceEffects[] = {
    {"TyreSmoke", 0.86, 0.86, 0.86, 0.35, 2.5, 2.2, 0.4, -0.04, 1.5, 3.0},
    {"SandSpray", 0.86, 0.72, 0.5, 0.6, 1.3, 1.8, 1.0, 0.6, 1.0, 2.5},
    {"GravelDust", 0.56, 0.53, 0.49, 0.55, 1.0, 1.5, 1.0, 0.8, 1.2, 2.2},
    {"DirtDust", 0.46, 0.36, 0.26, 0.5, 1.2, 1.6, 0.8, 0.5, 1.2, 2.4},
    {"DesertDust", 0.8, 0.65, 0.45, 0.5, 1.6, 2.0, 0.8, 0.2, 1.0, 3.0},
};

// Used both for the path a template is returned under and for the references in GroundDetection,
// so the two agree as long as the names match.
std::string EffectPath(const char* name) { return std::string("templates/effects/") + name + ".json"; }

}  // namespace

std::vector<std::pair<std::string, std::string>> SceneParts::SurfaceEffects() {
  std::vector<std::pair<std::string, std::string>> out;
  uint32_t seed = 21;
  for (const SurfaceEffect& e : kSurfaceEffects) {
    Json root = Object(e.name, Vector3::Zero());
    // The system neither starts by itself nor loops, because its particles are emitted singly by
    // the wheels' effects.
    root["components"] = Json::array({Component("ParticleSystem", {{"playOnStart", false},
                                                                   {"looping", false},
                                                                   {"startLifetime", e.lifetime},
                                                                   {"startSize", e.size},
                                                                   {"startSpeed", e.speed},
                                                                   {"startColor", {e.r, e.g, e.b, e.a}},
                                                                   {"gravityModifier", e.gravity},
                                                                   {"drag", e.drag},
                                                                   {"endSizeScale", e.endSize},
                                                                   {"maxParticles", 600},
                                                                   {"seed", seed++}})});
    out.emplace_back(
        EffectPath(e.name),
        meshkit::TemplateJson::TemplateText(
            std::string(e.name) + ": generated by zavrin-trackgen; regenerate instead of editing.", root));
  }
  return out;
}

// `idle` is the effect of a tyre that merely rolls and `slip` that of a sliding one; null leaves
// the key out. A name given here must also be a row of kSurfaceEffects, or the path leads to no
// generated template. The GroundType strings are the spellings to pass as `ground` to MeshObject
// and Box; grass is "Ground".
Json SceneParts::GroundDetection() {
  // Rolling resistance coefficients of car tyres: asphalt 0.01 to 0.015, packed dirt about 0.05,
  // grass 0.05 to 0.1, firm desert about 0.1, a loose gravel trap 0.1 to 0.2, loose sand 0.2 to 0.3.
  // What each throws up: asphalt only smokes when a tyre slides (more as it heats); loose surfaces
  // spray under any rolling wheel, more the faster it goes.
  auto config = [](const char* caption, const char* type, double stiffness, double rolling, const char* idle,
                   const char* slip) {
    Json c{{"Caption", caption},
           {"GroundType", type},
           {"WheelStiffness", stiffness},
           {"RollingResistance", rolling}};
    if (idle) c["IdleParticles"] = EffectPath(idle);
    if (slip) c["SlipParticles"] = EffectPath(slip);
    // Having an idle effect decides the scaling: loose surfaces go by speed, while asphalt, with
    // no idle effect, goes by tyre temperature.
    if (idle)
      c["SpeedDependent"] = true;
    else
      c["TemperatureDependent"] = true;
    return c;
  };
  Json o = Object("Ground Detection", Vector3::Zero());
  o["components"] = Json::array({Component(
      "GroundDetection",
      {{"DefaultGroundType", "Asphalt"},
       {"Configs", Json::array({config("asphalt", "Asphalt", 1.0, 0.013, nullptr, "TyreSmoke"),
                                config("grass and earth", "Ground", 0.75, 0.06, "DirtDust", "DirtDust"),
                                config("sand", "Sand", 0.45, 0.2, "SandSpray", "SandSpray"),
                                config("gravel", "Gravel", 0.65, 0.12, "GravelDust", "GravelDust"),
                                config("dirt", "Dirt", 0.6, 0.04, "DirtDust", "DirtDust"),
                                config("desert", "Desert", 0.5, 0.08, "DesertDust", "DesertDust")})}})});
  return o;
}

// Position and rotation are written even when zero, unlike in Object.
Json SceneParts::Instance(const std::string& name, const std::string& templatePath, const std::string& id,
                          const Vector3& position, float headingDegrees) {
  Json o = {{"template", templatePath}};
  if (!id.empty()) o["id"] = id;
  o["name"] = name;
  o["position"] = Vec(position);
  o["rotation"] = Json::array({0, Round(headingDegrees), 0});
  return o;
}

void SceneParts::SetPathConfig(Json& path, const std::string& assetPath) {
  // Relies on Path having given the AIPath its "fields"; other components are passed over.
  for (Json& component : path["components"]) {
    if (component["type"] == "AIPath") component["fields"]["AIConfigAsset"] = assetPath;
  }
}

Json SceneParts::Respawn(const std::string& name, const Vector3& position, float headingDegrees) {
  Json o = Object(name, position);
  o["tag"] = "Respawn";
  o["rotation"] = Json::array({0, Round(headingDegrees), 0});
  return o;
}

Json SceneParts::SpawnPoint(const Vector3& position, float headingDegrees) {
  // The shop's order: the index is the stored "car".
  static const char* const kShopCars[] = {"Hatchback", "Saloon", "Pickup",    "Van",
                                          "HotHatch",  "Coupe",  "MuscleCar", "Supercar"};
  // Each name doubles as a file name under templates/cars, so reordering the list changes which
  // car a stored index means, and renaming an entry changes the file it loads.
  Json cars = Json::array();
  for (const char* car : kShopCars) cars.push_back(std::string("templates/cars/") + car + ".json");
  Json o = Object("Spawn Point", position);
  // The SpawnCar below refers to its own object by this id, so both strings must change together.
  o["id"] = "spawn";
  o["rotation"] = Json::array({0, Round(headingDegrees), 0});
  o["components"] =
      Json::array({Component("SpawnCar", {{"cars", std::move(cars)}, {"spawnPoint", {{"ref", "spawn"}}}})});
  return o;
}

Json SceneParts::GameMenu() {
  return Instance("Game Menu", "templates/ui/GameMenu.json", "", Vector3::Zero(), 0);
}

// Children and waypoint list are filled in the same pass, so entry i refers to child i: prefix
// "wp" gives "wp0", "wp1" and so on. Two paths in one scene need prefixes that cannot produce the
// same id. The parent sits at the origin, so waypoint positions are scene coordinates. No
// waypoints gives two empty arrays.
Json SceneParts::Path(const std::string& name, const std::string& idPrefix,
                      const std::vector<PathWaypoint>& waypoints, bool looped, float maxSpeed) {
  Json o = Object(name, Vector3::Zero());
  Json children = Json::array(), list = Json::array();
  for (size_t i = 0; i < waypoints.size(); ++i) {
    const std::string id = idPrefix + std::to_string(i);
    Json w = Object("Waypoint " + std::to_string(i), waypoints[i].position);
    w["id"] = id;
    children.push_back(std::move(w));
    list.push_back({{"Point", {{"ref", id}}},
                    {"OvertakeZoneLeft", Round(waypoints[i].overtakeLeft)},
                    {"OvertakeZoneRight", Round(waypoints[i].overtakeRight)},
                    {"SpeedLimit", Round(waypoints[i].speedLimit)}});
  }
  o["components"] = Json::array({Component(
      "AIPath",
      {{"LoopedPath", looped}, {"MaxSpeedLimit", Round(maxSpeed)}, {"Waypoints", std::move(list)}})});
  o["children"] = std::move(children);
  return o;
}

}  // namespace trackgen
