#include "trackgen/DriftArena.h"

#include <cmath>
#include <string>

#include "trackgen/DrivingRules.h"
#include "trackgen/SceneParts.h"

namespace trackgen {

using engine::Json;
using engine::Vector3;

namespace {
constexpr const char* kLine = "materials/tracks/LineWhite.json";
constexpr const char* kCone = "materials/tracks/Cone.json";
constexpr float kConeHeight = 0.7f, kConeBase = 0.2f;

// A traffic cone: a square base plate and a tapered round body, standing on y = 0.
TrackMesh Cone() {
  TrackMesh m("Cone");
  m.Use(kCone);
  constexpr int kSides = 16;
  constexpr double kPi = 3.14159265358979323846;
  const float top = 0.04f;
  for (int k = 0; k < kSides; ++k) {
    const double a0 = 2 * kPi * k / kSides, a1 = 2 * kPi * (k + 1) / kSides;
    auto ring = [](double a, float r, float y) {
      return Vector3{static_cast<float>(std::sin(a)) * r, y, static_cast<float>(std::cos(a)) * r};
    };
    const double mid = (a0 + a1) / 2;
    const Vector3 n =
        Vector3{static_cast<float>(std::sin(mid)), 0.28f, static_cast<float>(std::cos(mid))}.Normalized();
    const uint32_t b0 = m.Vertex(ring(a0, kConeBase, top), n, {0, 0});
    const uint32_t b1 = m.Vertex(ring(a1, kConeBase, top), n, {1, 0});
    const uint32_t t1 = m.Vertex(ring(a1, 0.03f, kConeHeight), n, {1, 1});
    const uint32_t t0 = m.Vertex(ring(a0, 0.03f, kConeHeight), n, {0, 1});
    m.Quad(b0, b1, t1, t0);
  }
  m.Box({0, top / 2, 0}, {0.22f, top / 2, 0.22f}, 0);
  return m;
}
}  // namespace

std::vector<std::pair<double, double>> DriftArena::ControlPoints() {
  // A rounded course with one long sweeper, two tight hairpins and a kink: room to hold a drift.
  return {{-70, -60}, {0, -80}, {70, -60}, {85, 0}, {60, 45}, {20, 30}, {-10, 60}, {-60, 70}, {-85, 20}};
}

GeneratedTrack DriftArena::Generate() {
  GeneratedTrack out;
  out.name = "DriftArena";
  const CenterLine line = Line();
  const auto& s = line.Samples();
  const size_t n = s.size();

  // Painted guide lines at both edges of the course.
  TrackMesh markings("Markings");
  markings.Use(kLine);
  for (double side : {-1.0, 1.0}) {
    std::vector<Vector3> a, b;
    const double o = side * kCourseWidth / 2;
    for (size_t k = 0; k <= n; ++k) {
      const LineSample& p = s[k % n];
      a.push_back(p.Position(0.005f) + p.Right() * static_cast<float>(o - 0.15));
      b.push_back(p.Position(0.005f) + p.Right() * static_cast<float>(o + 0.15));
    }
    markings.Ribbon(a, b, 1.0f);
  }

  Json objects = Json::array();
  objects.push_back(SceneParts::Sun({45, 210, 0}));
  objects.push_back(SceneParts::GroundDetection());
  objects.push_back(SceneParts::Box("Grass Plain", "Terrain", {0, -0.55f, 0}, {900, 1, 900}, 0,
                                    "materials/Ground.json", "Ground"));
  objects.push_back(SceneParts::Box("Arena Asphalt", "Road", {0, -0.5f, 0},
                                    {static_cast<float>(kPadSize), 1, static_cast<float>(kPadSize)}, 0,
                                    "materials/Asphalt.json", "Asphalt"));
  {
    Json m = SceneParts::Object("Markings", Vector3::Zero());
    m["layer"] = "Road";
    m["components"] =
        Json::array({SceneParts::Component("MeshFilter", {{"sharedMesh", out.MeshPath("Markings")}}),
                     SceneParts::Component("MeshRenderer", {{"materials", {kLine}}})});
    objects.push_back(std::move(m));
  }

  // Cones every 8 m on the inside edge wherever the course bends.
  int cones = 0;
  double lastCone = -1e9;
  for (size_t i = 0; i < n; ++i) {
    if (std::abs(s[i].curvature) < 1.0 / 60.0 || s[i].distance - lastCone < 8.0) continue;
    lastCone = s[i].distance;
    const float side = s[i].curvature > 0 ? 1.0f : -1.0f;  // the inside of the bend
    const Vector3 at = s[i].Position(0) + s[i].Right() * (side * static_cast<float>(kCourseWidth / 2 + 1.0));
    Json cone = SceneParts::Object("Cone " + std::to_string(++cones), at);
    cone["components"] = Json::array(
        {SceneParts::Component("RigidBody", {{"mass", 3.0}}),
         SceneParts::Component("BoxCollider", {{"center", {0, kConeHeight / 2, 0}},
                                               {"size", {2 * kConeBase, kConeHeight, 2 * kConeBase}}}),
         SceneParts::Component("MeshFilter", {{"sharedMesh", out.MeshPath("Cone")}}),
         SceneParts::Component("MeshRenderer", {{"materials", {kCone}}})});
    objects.push_back(std::move(cone));
  }

  // Start points on the straight from (-70, -60) towards (0, -80), side by side.
  for (int k = 0; k < 4; ++k) {
    const LineSample& p = s[2 + 3 * static_cast<size_t>(k)];
    objects.push_back(SceneParts::Respawn("Start " + std::to_string(k + 1),
                                          p.Position(0.05f) + p.Right() * (k % 2 == 0 ? -3.5f : 3.5f),
                                          p.HeadingDegrees()));
  }

  // The chosen car on the first start, ahead of the drifters so the game controller gives it to the
  // player; the player's camera rig brings the camera.
  {
    const LineSample& p = s[2];
    objects.push_back(SceneParts::SpawnPoint(p.Position(0.05f) + p.Right() * -3.5f, p.HeadingDegrees()));
    Json game = SceneParts::Object("Game Controller", Vector3::Zero());
    game["components"] = Json::array({SceneParts::Component("GameController", Json::object())});
    objects.push_back(std::move(game));
  }

  const std::vector<DrivingValues> values =
      DrivingRules::Evaluate(line, kCourseWidth, true, DrivingRules::kDriftLateralAccel);
  std::vector<PathWaypoint> waypoints;
  for (size_t i : SceneParts::EvenSamples(n, 0, kWaypointSpacing, line.Length()))
    waypoints.push_back(
        {s[i].Position(0), values[i].speedLimit, values[i].overtakeLeft, values[i].overtakeRight});
  Json path = SceneParts::Path("Drift Path", "wp", waypoints, true, 40);
  SceneParts::SetPathConfig(path, "ai/DriftAI.json");
  objects.push_back(std::move(path));
  // Two drift drivers on the second and fourth starts; the first and third stay free for the player.
  const char* drifters[] = {"Coupe", "MuscleCar"};
  for (int k = 0; k < 2; ++k) {
    const LineSample& p = s[2 + 3 * static_cast<size_t>(2 * k + 1)];
    Json car = SceneParts::Instance(std::string("Drifter ") + drifters[k],
                                    std::string("templates/cars/") + drifters[k] + ".json", "",
                                    p.Position(0.05f) + p.Right() * 3.5f, p.HeadingDegrees());
    car["components"] = Json::array({SceneParts::Component("DriftAIControl", Json::object())});
    objects.push_back(std::move(car));
  }
  objects.push_back(SceneParts::GameMenu());

  out.scene = Json{{"format", 1}, {"objects", std::move(objects)}};
  out.comment =
      "The drift arena, generated by zavrin-trackgen (tools/trackgen/DriftArena.cpp): do not edit by hand.\n"
      "240 m of open asphalt, guide lines and cones along a " +
      std::to_string(static_cast<int>(std::lround(line.Length()))) +
      " m drift loop, its AIPath, four Respawn points, the chosen car spawned on the first, two drift "
      "drivers,\n"
      "the game controller and the game menu.";
  out.meshes.push_back(std::move(markings));
  out.meshes.push_back(Cone());
  return out;
}

}  // namespace trackgen
