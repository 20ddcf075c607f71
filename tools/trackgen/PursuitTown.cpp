#include "trackgen/PursuitTown.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "trackgen/SceneParts.h"
#include "trackgen/Scenery.h"

namespace trackgen {

using engine::Json;
using engine::Vector3;

namespace {
constexpr const char* kAsphalt = "materials/Asphalt.json";
constexpr const char* kLine = "materials/tracks/LineYellow.json";
constexpr const char* kStop = "materials/tracks/LineWhite.json";
constexpr const char* kBuildings[3] = {"materials/tracks/BuildingStone.json",
                                       "materials/tracks/BuildingBrick.json",
                                       "materials/tracks/BuildingGlass.json"};

// A fixed sequence of numbers in [0, 1): the town looks the same on every run.
class Sequence {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  uint64_t state_ = 0x5eed;
};

void Quad(TrackMesh& m, double x0, double z0, double x1, double z1, float y, float uvScale) {
  const Vector3 up{0, 1, 0};
  const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
  const float fz0 = static_cast<float>(z0), fz1 = static_cast<float>(z1);
  const uint32_t a = m.Vertex({fx0, y, fz0}, up, {fx0 / uvScale, fz0 / uvScale});
  const uint32_t b = m.Vertex({fx1, y, fz0}, up, {fx1 / uvScale, fz0 / uvScale});
  const uint32_t c = m.Vertex({fx1, y, fz1}, up, {fx1 / uvScale, fz1 / uvScale});
  const uint32_t d = m.Vertex({fx0, y, fz1}, up, {fx0 / uvScale, fz1 / uvScale});
  m.Quad(a, b, c, d);
}
}  // namespace

GeneratedTrack PursuitTown::Generate() {
  GeneratedTrack out;
  out.name = "PursuitTown";
  const double halfStreet = kStreetWidth / 2;
  const double edge = StreetCentre(kStreets - 1) + halfStreet;  // the town's outer street edge

  // Streets: junction squares and the segments between them, dashed centre lines, stop lines.
  TrackMesh streets("Streets");
  streets.Use(kAsphalt);
  for (int i = 0; i < kStreets; ++i) {
    for (int j = 0; j < kStreets; ++j) {
      const double x = StreetCentre(i), z = StreetCentre(j);
      Quad(streets, x - halfStreet, z - halfStreet, x + halfStreet, z + halfStreet, 0, 4);  // junction
      if (i + 1 < kStreets)
        Quad(streets, x + halfStreet, z - halfStreet, x + halfStreet + kBlock, z + halfStreet, 0, 4);
      if (j + 1 < kStreets)
        Quad(streets, x - halfStreet, z + halfStreet, x + halfStreet, z + halfStreet + kBlock, 0, 4);
    }
  }
  for (int i = 0; i < kStreets; ++i) {
    for (int j = 0; j + 1 < kStreets; ++j) {
      const double c = StreetCentre(i), from = StreetCentre(j) + halfStreet;
      for (double d = 3; d + 3 <= kBlock; d += 6) {
        streets.Use(kLine);
        Quad(streets, c - 0.1, from + d, c + 0.1, from + d + 3, 0.006f, 1);  // along z
        Quad(streets, from + d, c - 0.1, from + d + 3, c + 0.1, 0.006f, 1);  // along x
      }
      streets.Use(kStop);  // stop lines on the right-hand lane before each junction
      Quad(streets, c, from + kBlock - 0.6, c + halfStreet - 0.3, from + kBlock - 0.2, 0.006f, 1);
      Quad(streets, from + kBlock - 0.6, c - halfStreet + 0.3, from + kBlock - 0.2, c, 0.006f, 1);
    }
  }

  Json objects = Json::array();
  objects.push_back(SceneParts::DuskSun({8, 250, 0}));
  objects.push_back(SceneParts::GroundDetection());
  objects.push_back(SceneParts::Box("Surroundings", "Terrain", {0, -0.55f, 0}, {1000, 1, 1000}, 0,
                                    "materials/Ground.json", "Ground"));
  objects.push_back(
      SceneParts::MeshObject("Streets", "Road", out.MeshPath("Streets"), streets.Materials(), "Asphalt"));

  // Blocks: a pavement slab and one to four buildings set back from its edges.
  Sequence random;
  int building = 0;
  for (int i = 0; i + 1 < kStreets; ++i) {
    for (int j = 0; j + 1 < kStreets; ++j) {
      const float cx = static_cast<float>((StreetCentre(i) + StreetCentre(i + 1)) / 2);
      const float cz = static_cast<float>((StreetCentre(j) + StreetCentre(j + 1)) / 2);
      const std::string block = "Block " + std::to_string(i) + "-" + std::to_string(j);
      objects.push_back(SceneParts::Box(
          block + " Pavement", "Road", {cx, static_cast<float>(kPavementHeight / 2), cz},
          {static_cast<float>(kBlock), static_cast<float>(kPavementHeight), static_cast<float>(kBlock)}, 0,
          "materials/Concrete.json", "Asphalt"));
      // Split the block into a 2 x 2 grid of lots; each lot holds a building or stays a yard.
      for (int lot = 0; lot < 4; ++lot) {
        if (random.Next() < 0.2) continue;
        const float lx = cx + (lot % 2 == 0 ? -15.0f : 15.0f), lz = cz + (lot / 2 == 0 ? -15.0f : 15.0f);
        const float w = static_cast<float>(16 + 8 * random.Next()),
                    d = static_cast<float>(16 + 8 * random.Next());
        const float h = static_cast<float>(8 + 24 * random.Next());
        const char* material = kBuildings[static_cast<int>(random.Next() * 3) % 3];
        objects.push_back(SceneParts::Box("Building " + std::to_string(++building), "Default",
                                          {lx, static_cast<float>(kPavementHeight) + h / 2, lz}, {w, h, d}, 0,
                                          material, ""));
      }
    }
  }

  {
    std::vector<double> centres;
    for (int k = 0; k < kStreets; ++k) centres.push_back(StreetCentre(k));
    if (!Scenery::AddToTown(centres, kStreetWidth, kBlock, static_cast<float>(kPavementHeight), out, objects,
                            out.error))
      return out;
  }

  // The patrol loop round the inner ring of streets (streets 1 and 3), on the right-hand lane,
  // clockwise seen from above; corners get waypoints just before and after the junction.
  {
    const double lo = StreetCentre(1), hi = StreetCentre(kStreets - 2);
    const double lane = kStreetWidth / 4;  // right-hand lane centre
    // Overtaking on a straight is into the other lane (5.5 m to the left), hardly to the right (2 m).
    // Corners of the lane loop, driven clockwise: (lo, lo) -> (lo, hi) -> (hi, hi) -> (hi, lo).
    const double a = lo + lane, b = hi - lane;
    const std::vector<std::pair<double, double>> corners = {{a, a}, {a, b}, {b, b}, {b, a}};
    std::vector<PathWaypoint> waypoints;
    for (size_t c = 0; c < corners.size(); ++c) {
      const auto [x0, z0] = corners[c];
      const auto [x1, z1] = corners[(c + 1) % corners.size()];
      const double len = std::hypot(x1 - x0, z1 - z0);
      const double ux = (x1 - x0) / len, uz = (z1 - z0) / len;
      // After the corner, along the side, and before the next corner.
      for (double d : {6.0, 30.0, len / 2, len - 30.0, len - 6.0}) {
        const bool corner = d < 10 || d > len - 10;
        waypoints.push_back({{static_cast<float>(x0 + ux * d), 0, static_cast<float>(z0 + uz * d)},
                             corner ? 8.0f : 16.0f,
                             corner ? 0.0f : 5.5f,
                             corner ? 0.0f : 2.0f});
      }
    }
    Json path = SceneParts::Path("Patrol Path", "wp", waypoints, true, 20);
    SceneParts::SetPathConfig(path, "ai/PatrolAI.json");  // a race driver's steps at a patrol's pace
    objects.push_back(std::move(path));
  }

  // Start points on the outer streets, on the right-hand lane facing along them.
  const double outer = StreetCentre(0);
  objects.push_back(
      SceneParts::Respawn("Start 1", {static_cast<float>(outer + kStreetWidth / 4), 0.05f, -20}, 0));
  objects.push_back(
      SceneParts::Respawn("Start 2", {static_cast<float>(outer + kStreetWidth / 4), 0.05f, 20}, 0));
  objects.push_back(
      SceneParts::Respawn("Start 3", {static_cast<float>(-outer - kStreetWidth / 4), 0.05f, 20}, 180));
  objects.push_back(
      SceneParts::Respawn("Start 4", {-20, 0.05f, static_cast<float>(outer - kStreetWidth / 4)}, 90));
  // The chosen car spawned on the first start, the game controller to bind it, and two pursuers parked
  // at their posts on the far side of the town, waiting for it.
  objects.push_back(SceneParts::SpawnPoint({static_cast<float>(outer + kStreetWidth / 4), 0.05f, -20}, 0));
  {
    Json game = SceneParts::Object("Game Controller", Vector3::Zero());
    game["components"] = Json::array({SceneParts::Component("GameController", Json::object())});
    objects.push_back(std::move(game));
  }
  const struct {
    const char* name;
    Vector3 position;
    float heading;
  } posts[] = {
      {"Pursuer 1", {static_cast<float>(-outer - kStreetWidth / 4), 0.05f, 20}, 180},
      {"Pursuer 2", {-20, 0.05f, static_cast<float>(outer - kStreetWidth / 4)}, 90},
  };
  for (const auto& post : posts) {
    Json car = SceneParts::Instance(post.name, "templates/cars/Saloon.json", "", post.position, post.heading);
    car["components"] =
        Json::array({SceneParts::Component("PursuitAIControl", {{"AIConfigAsset", "ai/PursuitAI.json"},
                                                                {"TargetSpawnPoint", {{"ref", "spawn"}}}})});
    objects.push_back(std::move(car));
  }
  objects.push_back(SceneParts::GameMenu());
  objects.push_back(SceneParts::DuskCamera(
      {static_cast<float>(-edge - 60), 110, static_cast<float>(-edge - 60)}, {0, 0, 0}));

  out.scene = Json{{"format", 1}, {"objects", std::move(objects)}};
  out.comment =
      "The pursuit town, generated by zavrin-trackgen (tools/trackgen/PursuitTown.cpp): do not edit by "
      "hand.\n"
      "A 5 x 5 grid of 14 m streets with junctions, 60 m pavement blocks with buildings, a patrol AIPath "
      "round\n"
      "the inner ring, four Respawn points on the outer streets, the chosen car spawned on the first, two "
      "pursuers parked at their posts, the game menu.";
  out.meshes.push_back(std::move(streets));
  return out;
}

}  // namespace trackgen
