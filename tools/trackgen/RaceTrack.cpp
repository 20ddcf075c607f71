#include "trackgen/RaceTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "trackgen/DrivingRules.h"
#include "trackgen/SceneParts.h"
#include "trackgen/Scenery.h"

namespace trackgen {

using engine::Json;
using engine::Vector3;

namespace {

constexpr const char* kRaceAsphalt = "materials/tracks/RaceAsphalt.json";
constexpr const char* kLine = "materials/tracks/LineWhite.json";
constexpr const char* kKerbRed = "materials/tracks/KerbRed.json";
constexpr const char* kKerbWhite = "materials/tracks/KerbWhite.json";
constexpr const char* kGrass = "materials/Ground.json";
constexpr const char* kSand = "materials/Sand.json";
constexpr const char* kGravel = "materials/Gravel.json";
constexpr const char* kBarrier = "materials/tracks/Barrier.json";
constexpr float kBarrierThickness = 0.6f;
// The game's eight cars in the shop's order: the first is the player's.
// Degrees the parked cars' noses turn from the straight's heading towards the road.
constexpr float kParkedTurn = 25.0f;
// What the racers drive by: a designer asset, not generated.
constexpr const char* kRaceConfig = "ai/RaceAI.json";
constexpr const char* kCars[] = {"Hatchback", "Saloon", "Pickup",    "Van",
                                 "HotHatch",  "Coupe",  "MuscleCar", "Supercar"};

// Heights of the layers: kerbs stand proud of the road, run-off sits just below it, the ground plane
// below that, so a wheel's ray always meets the surface that is meant to be there.
constexpr float kRoadY = 0.0f, kLineY = 0.006f, kKerbY = 0.03f, kRunoffY = -0.02f, kPlaneTop = -0.05f;

// The radius at each sample from the curvature averaged over 2 * half + 1 samples, so a corner's kerb
// or gravel trap is one piece rather than following every wobble of the spline.
std::vector<double> SmoothedRadius(const CenterLine& line, int kHalf) {
  const auto& s = line.Samples();
  const size_t n = s.size();
  std::vector<double> r(n);
  for (size_t i = 0; i < n; ++i) {
    double k = 0;
    for (int o = -kHalf; o <= kHalf; ++o)
      k += s[(i + n + static_cast<size_t>(o + static_cast<int>(n))) % n].curvature;
    k /= 2 * kHalf + 1;
    r[i] = std::abs(k) > 1e-9 ? 1.0 / k : std::numeric_limits<double>::infinity();  // signed: + right
  }
  return r;
}

// Points offset sideways from the samples [first, last] (wrapping), `side` +1 right, -1 left.
std::vector<Vector3> Offset(const CenterLine& line, size_t first, size_t count, double offset, float y) {
  const auto& s = line.Samples();
  std::vector<Vector3> out;
  for (size_t k = 0; k <= count; ++k) {
    const LineSample& p = s[(first + k) % s.size()];
    out.push_back(p.Position(y) + p.Right() * static_cast<float>(offset));
  }
  return out;
}

// The barrier's solid part: boxes behind the face along `face` (a closed loop of points on the
// ground, the road on the side away from `outward`). The rendered wall is a thin hollow skin: a car
// pushed hard into it would pass through, its triangle edges kick a wheel or the hull up, and its
// top edge catches a hull that has leant over it. A box is solid through its thickness and taller
// than anything a car can put on it, its face is flat, and it has no grip: a car meeting it slides
// along. Each box covers as many samples as stay within a few centimetres of its face, so the
// straights are a few long boxes and the corners short ones. The boxes are on the Barrier layer:
// cars, wheels and the pursuers' probes meet it, the chase camera's probe does not, since above
// the rendered wall a box is invisible and the camera would pull in at nothing the player sees.
Json BarrierBoxes(const std::vector<Vector3>& face, const std::vector<Vector3>& outward, float footY,
                  const std::string& name) {
  constexpr float kThickness = 2.0f, kHeight = 2.5f, kBelow = 0.5f;
  constexpr float kTolerance = 0.05f, kMaxLength = 60.0f, kOverlap = 0.1f;
  Json boxes = Json::array();
  const size_t n = face.size() - 1;  // the last point is the first again
  auto fits = [&](size_t a, size_t b) {
    const Vector3 d = face[b] - face[a];
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length > kMaxLength) return false;
    for (size_t k = a + 1; k < b; ++k) {
      const Vector3 q = face[k] - face[a];
      if (std::fabs(q.x * d.z - q.z * d.x) / length > kTolerance) return false;
    }
    return true;
  };
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && fits(a, b + 1)) ++b;
    const Vector3 d = face[b] - face[a];
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    const Vector3 along{d.x / length, 0, d.z / length};
    // The box's right side faces away from the road.
    Vector3 right{along.z, 0, -along.x};
    if (Vector3::Dot(right, outward[a] + outward[b]) < 0) right = right * -1.0f;
    const float heading = std::atan2(along.x, along.z) * 180.0f / 3.14159265f;
    Vector3 centre = (face[a] + face[b]) * 0.5f + right * (kThickness / 2);
    centre.y = footY + (kHeight - kBelow) / 2;
    // Turned so that its local x is `right` whichever way round the loop runs.
    const bool flipped = Vector3::Dot(right, Vector3{along.z, 0, -along.x}) < 0;
    Json box = SceneParts::Object(name + " " + std::to_string(boxes.size() + 1), centre);
    box["layer"] = "Barrier";
    box["rotation"] = Json::array({0, SceneParts::Round(flipped ? heading + 180.0f : heading), 0});
    box["components"] = Json::array({SceneParts::Component(
        "BoxCollider",
        {{"size", SceneParts::Vec({kThickness, kHeight + kBelow, length + kOverlap})}, {"friction", 0}})});
    boxes.push_back(std::move(box));
    a = b;
  }
  return boxes;
}

// Runs of consecutive samples (wrapping round the loop) for which `pick` gives the same value.
template <typename F>
std::vector<std::pair<size_t, size_t>> Runs(size_t n, F pick, int value) {
  std::vector<std::pair<size_t, size_t>> runs;  // first sample, number of segments
  size_t start = 0;
  while (start < n && pick(start) == pick((start + n - 1) % n)) ++start;  // begin where a run begins
  if (start == n) {
    if (pick(0) == value) runs.push_back({0, n});
    return runs;
  }
  for (size_t k = 0; k < n;) {
    const size_t i = (start + k) % n;
    const int v = pick(i);
    size_t len = 1;
    while (k + len < n && pick((start + k + len) % n) == v) ++len;
    if (v == value) runs.push_back({i, len});
    k += len;
  }
  return runs;
}

}  // namespace

std::vector<std::pair<double, double>> RaceTrack::ControlPoints() {
  // Main straight north along x = 0, a fast right sweeper, the north hairpin, a sweeping descent
  // through the infield, the east esses, the south hairpin and back onto the straight.
  return {{0, -260},   {0, 0},      {0, 260},    {35, 390},  {140, 450}, {270, 440}, {340, 385},
          {350, 325},  {315, 280},  {255, 262},  {205, 200}, {215, 80},  {265, 0},   {340, -70},
          {360, -190}, {320, -320}, {210, -390}, {95, -400}, {25, -350}};
}

size_t RaceTrack::StartSample(const CenterLine& line) {
  size_t best = 0;
  double bestD = std::numeric_limits<double>::max();
  const auto& s = line.Samples();
  for (size_t i = 0; i < s.size(); ++i) {
    const double d = std::hypot(s[i].x, s[i].z + 60.0);  // on the straight, 60 m south of its middle
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

GeneratedTrack RaceTrack::Generate() {
  GeneratedTrack out;
  out.name = "RaceTrack";
  const CenterLine line = Line();
  const auto& s = line.Samples();
  const size_t n = s.size();
  const double half = kRoadWidth / 2;
  const std::vector<double> radius = SmoothedRadius(line, 3);       // +-7.5 m
  const std::vector<double> wideRadius = SmoothedRadius(line, 10);  // +-25 m

  // Road: asphalt, white edge lines, the start line across.
  TrackMesh road("Road");
  road.Use(kRaceAsphalt);
  road.Ribbon(Offset(line, 0, n, -half, kRoadY), Offset(line, 0, n, half, kRoadY), 4.0f);
  road.Use(kLine);
  for (double side : {-1.0, 1.0}) {
    const double inner = side * (half - 0.55), outer = side * (half - 0.3);
    road.Ribbon(Offset(line, 0, n, std::min(inner, outer), kLineY),
                Offset(line, 0, n, std::max(inner, outer), kLineY), 1.0f);
  }
  const size_t start = StartSample(line);
  {
    const LineSample& p = s[start];
    const Vector3 f{static_cast<float>(p.dx), 0, static_cast<float>(p.dz)};
    const Vector3 c = p.Position(kLineY), r = p.Right() * static_cast<float>(half - 0.3);
    road.Ribbon({c - r - f * 0.4f, c - r + f * 0.4f}, {c + r - f * 0.4f, c + r + f * 0.4f}, 1.0f);
  }

  // Kerbs on the inside of corners, red and white every 3 m.
  TrackMesh kerbs("Kerbs");
  auto inside = [&](size_t i) {
    if (!(std::abs(radius[i]) < kKerbRadius)) return 0;
    return radius[i] > 0 ? 1 : -1;
  };
  for (int side : {-1, 1}) {
    for (const auto& [first, count] : Runs(n, inside, side)) {
      for (size_t k = 0; k < count; ++k) {
        const size_t i = (first + k) % n;
        kerbs.Use(static_cast<int>(std::floor(s[i].distance / 3.0)) % 2 == 0 ? kKerbRed : kKerbWhite);
        const double a = side * half, b = side * (half + kKerbWidth);
        kerbs.Ribbon(Offset(line, i, 1, std::min(a, b), kKerbY), Offset(line, i, 1, std::max(a, b), kKerbY),
                     1.0f);
      }
    }
  }

  // Run-off: 0 grass, 1 sand, 2 gravel, per side and sample.
  TrackMesh grass("Grass"), sand("Sand"), gravel("Gravel");
  grass.Use(kGrass);
  sand.Use(kSand);
  gravel.Use(kGravel);
  TrackMesh* runoff[3] = {&grass, &sand, &gravel};
  for (int side : {-1, 1}) {
    auto surface = [&](size_t i) {
      const bool outside = std::isfinite(wideRadius[i]) && (wideRadius[i] > 0 ? -1 : 1) == side;
      if (!outside) return 0;
      const double r = std::abs(wideRadius[i]);
      return r < kGravelRadius ? 2 : r < kSandRadius ? 1 : 0;
    };
    for (int kind = 0; kind < 3; ++kind) {
      for (const auto& [first, count] : Runs(n, surface, kind)) {
        const double a = side * half, b = side * (half + kRunoffWidth);
        runoff[kind]->Ribbon(Offset(line, first, count, std::min(a, b), kRunoffY),
                             Offset(line, first, count, std::max(a, b), kRunoffY), 4.0f);
      }
    }
  }

  // Barriers just beyond the run-off on both sides.
  TrackMesh barriers("Barriers");
  barriers.Use(kBarrier);
  for (int side : {-1, 1})
    barriers.Wall(Offset(line, 0, n, side * (half + kRunoffWidth + 0.5), kRunoffY), 1.0f, kBarrierThickness);

  // Scene.
  double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
  for (const LineSample& p : s) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
    maxZ = std::max(maxZ, p.z);
  }
  Json objects = Json::array();
  objects.push_back(SceneParts::Sun({50, 300, 0}));
  objects.push_back(SceneParts::GroundDetection());
  {
    const Vector3 centre{static_cast<float>((minX + maxX) / 2), kPlaneTop - 0.5f,
                         static_cast<float>((minZ + maxZ) / 2)};
    const Vector3 size{static_cast<float>(maxX - minX + 600), 1, static_cast<float>(maxZ - minZ + 600)};
    objects.push_back(SceneParts::Box("Ground Plane", "Terrain", centre, size, 0, kGrass, "Ground"));
  }
  objects.push_back(
      SceneParts::MeshObject("Road", "Road", out.MeshPath("Road"), road.Materials(), "Asphalt"));
  objects.push_back(
      SceneParts::MeshObject("Kerbs", "Road", out.MeshPath("Kerbs"), kerbs.Materials(), "Asphalt"));
  objects.push_back(
      SceneParts::MeshObject("Run-off Grass", "Terrain", out.MeshPath("Grass"), {kGrass}, "Ground"));
  objects.push_back(SceneParts::MeshObject("Run-off Sand", "Terrain", out.MeshPath("Sand"), {kSand}, "Sand"));
  objects.push_back(
      SceneParts::MeshObject("Run-off Gravel", "Terrain", out.MeshPath("Gravel"), {kGravel}, "Gravel"));
  {
    // The rendered barrier has no collider of its own: the boxes behind its face are what cars meet.
    Json barrier = SceneParts::MeshObject("Barriers", "Default", out.MeshPath("Barriers"), {kBarrier}, "");
    barrier["components"].erase(0);
    Json walls = Json::array();
    for (int side : {-1, 1}) {
      const double faceOffset = side * (half + kRunoffWidth + 0.5 - kBarrierThickness / 2);
      std::vector<Vector3> outward;
      for (size_t k = 0; k <= n; ++k) outward.push_back(s[k % n].Right() * static_cast<float>(side));
      const Json boxes = BarrierBoxes(Offset(line, 0, n, faceOffset, kRunoffY), outward, kRunoffY,
                                      side < 0 ? "Barrier Left" : "Barrier Right");
      walls.insert(walls.end(), boxes.begin(), boxes.end());
    }
    barrier["children"] = std::move(walls);
    objects.push_back(std::move(barrier));
  }

  // The start line as a trigger, and the grid behind it: two staggered columns 8 m apart in rows.
  {
    const LineSample& p = s[start];
    Json finish = SceneParts::Object("Start Line", p.Position(1.0f));
    finish["tag"] = "Finish";
    finish["rotation"] = Json::array({0, SceneParts::Round(p.HeadingDegrees()), 0});
    finish["components"] = Json::array(
        {SceneParts::Component("BoxCollider", {{"isTrigger", true}, {"size", {kRoadWidth, 2, 1}}})});
    objects.push_back(std::move(finish));
  }
  for (int slot = 0; slot < kGridSlots; ++slot) {
    const double back = 8.0 + 8.0 * slot;  // metres behind the line
    const size_t steps = static_cast<size_t>(std::lround(back / (line.Length() / n)));
    const LineSample& p = s[(start + n - steps % n) % n];
    const float lateral = slot % 2 == 0 ? -3.0f : 3.0f;  // pole on the left
    objects.push_back(SceneParts::Respawn("Start " + std::to_string(slot + 1),
                                          p.Position(0.05f) + p.Right() * lateral, p.HeadingDegrees()));
  }

  // The game: the controller binds the player to the first car of the scene, the player's car on pole;
  // the whole line-up parked on the run-off beside the start straight (N switches to them); the keys.
  // The parked cars stand in echelon past the start line, noses turned 25° towards the road: each
  // drives off onto it on a line of its own, about 3 m clear of the car in front, away from the grid
  // behind, and the barrier across the road is some 80 m away along that line.
  objects.push_back(SceneParts::Instance("Help Text", "templates/HelpText.json", "help", Vector3::Zero(), 0));
  {
    Json game = SceneParts::Object("Game Controller", Vector3::Zero());
    game["components"] = Json::array({SceneParts::Component(
        "GameController",
        {{"TimeScaleText", {{"ref", "help"}, {"path", "Time Scale"}, {"component", "Text"}}}})});
    objects.push_back(std::move(game));
  }
  {
    const double back = 8.0;
    const size_t steps = static_cast<size_t>(std::lround(back / (line.Length() / n)));
    const LineSample& p = s[(start + n - steps % n) % n];
    objects.push_back(SceneParts::SpawnPoint(p.Position(0.05f) + p.Right() * -3.0f, p.HeadingDegrees()));
  }
  for (size_t i = 0; i < std::size(kCars); ++i) {
    const double ahead = 20.0 + 9.0 * static_cast<double>(i);
    const size_t steps = static_cast<size_t>(std::lround(ahead / (line.Length() / n)));
    const LineSample& p = s[(start + steps) % n];
    objects.push_back(SceneParts::Instance(
        "Parked " + std::string(kCars[i]), "templates/cars/" + std::string(kCars[i]) + ".json", "",
        p.Position(0.05f) + p.Right() * static_cast<float>(kRoadWidth / 2 + 7.0),
        p.HeadingDegrees() - kParkedTurn));
  }

  // The field: seven computer racers on the grid behind the player, one of each of the other cars,
  // after the parked line-up so the next-car key still reaches the parked cars first.
  for (int slot = 1; slot < kGridSlots; ++slot) {
    const double back = 8.0 + 8.0 * slot;
    const size_t steps = static_cast<size_t>(std::lround(back / (line.Length() / n)));
    const LineSample& p = s[(start + n - steps % n) % n];
    const float lateral = slot % 2 == 0 ? -3.0f : 3.0f;
    const std::string car = kCars[static_cast<size_t>(slot) % std::size(kCars)];
    Json racer = SceneParts::Instance("Racer " + car, "templates/cars/" + car + ".json",
                                      "racer" + std::to_string(slot), p.Position(0.05f) + p.Right() * lateral,
                                      p.HeadingDegrees());
    racer["components"] = Json::array({SceneParts::Component("RaceAIControl", Json::object())});
    objects.push_back(std::move(racer));
  }
  // Boost zones, where a racer with boost may use it (every second entry, from the simulation's
  // random stream): down the start straight and half way round the lap.
  for (const double along : {150.0, line.Length() / 2}) {
    const size_t steps = static_cast<size_t>(std::lround(along / (line.Length() / n)));
    const LineSample& p = s[(start + steps) % n];
    Json zone = SceneParts::Object("Boost Zone " + std::to_string(static_cast<int>(std::lround(along))),
                                   p.Position(1.0f));
    zone["layer"] = "Ignore Raycast";
    zone["rotation"] = Json::array({0, SceneParts::Round(p.HeadingDegrees()), 0});
    zone["components"] = Json::array(
        {SceneParts::Component("BoxCollider", {{"isTrigger", true}, {"size", {kRoadWidth + 4, 3, 30}}}),
         SceneParts::Component("AITrigger", {{"BoostProbability", 0.5}})});
    objects.push_back(std::move(zone));
  }
  {
    Json race = SceneParts::Object("Race", Vector3::Zero());
    // The field: the player's car from the spawn point and the racers, not the parked line-up.
    Json field = Json::array();
    for (int slot = 1; slot < kGridSlots; ++slot)
      field.push_back({{"ref", "racer" + std::to_string(slot)}, {"component", "VehicleController"}});
    race["components"] = Json::array({SceneParts::Component(
        "RaceStandings",
        {{"Laps", 3}, {"Cars", std::move(field)}, {"SpawnPoints", Json::array({{{"ref", "spawn"}}})}})});
    objects.push_back(std::move(race));
  }

  // Trees, the gantry, the grandstand and the rest, clear of everything out to the barriers' boxes.
  if (!Scenery::AddToCircuit(line, start, kRoadWidth, half + kRunoffWidth + 3.5, out, objects, out.error))
    return out;

  // The AI path: a waypoint every ~25 m from the start line on, on the centre line.
  {
    const std::vector<DrivingValues> values = DrivingRules::Evaluate(line, kRoadWidth, true);
    std::vector<PathWaypoint> waypoints;
    for (size_t i : SceneParts::EvenSamples(n, start, kWaypointSpacing, line.Length())) {
      waypoints.push_back(
          {s[i].Position(0), values[i].speedLimit, values[i].overtakeLeft, values[i].overtakeRight});
    }
    Json path =
        SceneParts::Path("AI Path", "wp", waypoints, true, static_cast<float>(DrivingRules::kMaxSpeed));
    SceneParts::SetPathConfig(path, kRaceConfig);
    objects.push_back(std::move(path));
  }
  // No camera of its own: the player's camera rig brings one (zavrin-viewer shows the whole circuit).
  objects.push_back(SceneParts::GameMenu());

  out.scene = Json{{"format", 1}, {"objects", std::move(objects)}};
  out.comment =
      "The race circuit, generated by zavrin-trackgen (tools/trackgen/RaceTrack.cpp): do not edit by hand.\n"
      "A " +
      std::to_string(static_cast<int>(std::lround(line.Length()))) +
      " m closed loop, 12 m of asphalt, kerbs on corner apexes, run-off of grass, sand and gravel, "
      "barriers,\n"
      "an AIPath loop with speed limits and overtaking room from the curvature, eight grid slots tagged "
      "Respawn,\n"
      "the chosen car spawned on pole and seven computer racers behind it, the race standings, the eight "
      "cars parked\n"
      "beside the start straight, the game controller, the key help and the game menu.";
  out.meshes.push_back(std::move(road));
  out.meshes.push_back(std::move(kerbs));
  out.meshes.push_back(std::move(grass));
  out.meshes.push_back(std::move(sand));
  out.meshes.push_back(std::move(gravel));
  out.meshes.push_back(std::move(barriers));
  return out;
}

}  // namespace trackgen
