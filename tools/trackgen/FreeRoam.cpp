#include "trackgen/FreeRoam.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "trackgen/SceneParts.h"

namespace trackgen {

using engine::Json;
using engine::Vector3;

namespace {
constexpr const char* kLayerMaterial[4] = {"materials/Sand.json", "materials/Dirt.json",
                                           "materials/tracks/Desert.json", "materials/Ground.json"};
constexpr const char* kConcrete = "materials/Concrete.json";

// Facing east into open ground, with a 35 m circle's room to the north for towing.
const Vector3 kTrailerSpot{50, 0.1f, -72};

double Smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
}  // namespace

double FreeRoam::Height(double x, double z) {
  // Outside the flat middle the hills rise over 80 m to their full 7 m.
  const double beyond = std::max(std::abs(x), std::abs(z)) - kFlat;
  const double w = Smooth(beyond / 80.0);
  const double hills = 0.5 + 0.5 * std::sin(x / 41.0) * std::cos(z / 57.0);
  return w * 7.0 * hills;
}

std::vector<uint8_t> FreeRoam::Layers() {
  const int cells = static_cast<int>(kSize / kCell);
  std::vector<uint8_t> layers(static_cast<size_t>(cells));
  for (int i = 0; i < cells; ++i) {
    const double x = -kSize / 2 + (i + 0.5) * kCell;
    uint8_t layer = kGrassLayer;
    if (x < -250 || x > 280)
      layer = kDesertLayer;
    else if (x < -110)
      layer = kSandLayer;
    else if (x > 130)
      layer = kDirtLayer;
    layers[static_cast<size_t>(i)] = layer;
  }
  return layers;
}

GeneratedTrack FreeRoam::Generate() {
  GeneratedTrack out;
  out.name = "FreeRoam";
  const int cells = static_cast<int>(kSize / kCell);
  const std::vector<uint8_t> layers = Layers();

  // One column of cells per surface cell, in the sub-mesh of its layer, with its own vertices.
  TrackMesh terrain("Terrain");
  for (int i = 0; i < cells; ++i) {
    terrain.Use(kLayerMaterial[layers[static_cast<size_t>(i)]]);
    const double x0 = -kSize / 2 + i * kCell, x1 = x0 + kCell;
    auto vertex = [&](double x, double z) {
      // The normal from the slope of the height field.
      const double e = 0.5;
      const double hx = (Height(x + e, z) - Height(x - e, z)) / (2 * e);
      const double hz = (Height(x, z + e) - Height(x, z - e)) / (2 * e);
      const Vector3 n = Vector3{static_cast<float>(-hx), 1, static_cast<float>(-hz)}.Normalized();
      return terrain.Vertex({static_cast<float>(x), static_cast<float>(Height(x, z)), static_cast<float>(z)},
                            n, {static_cast<float>(x / 8), static_cast<float>(z / 8)});
    };
    uint32_t prev0 = 0, prev1 = 0;
    for (int j = 0; j <= cells; ++j) {
      const double z = -kSize / 2 + j * kCell;
      const uint32_t a = vertex(x0, z), b = vertex(x1, z);
      if (j > 0) terrain.Quad(prev0, a, b, prev1);
      prev0 = a;
      prev1 = b;
    }
  }

  Json objects = Json::array();
  objects.push_back(SceneParts::Sun({50, 40, 0}));
  objects.push_back(SceneParts::GroundDetection());
  {
    Json t = SceneParts::Object("Terrain", Vector3::Zero());
    t["layer"] = "Terrain";
    Json materials = Json::array();
    for (const std::string& m : terrain.Materials()) materials.push_back(m);
    Json dominant = Json::array();
    for (uint8_t l : layers) dominant.push_back(l);
    t["components"] = Json::array(
        {SceneParts::Component("MeshCollider", {{"sharedMesh", out.MeshPath("Terrain")}}),
         SceneParts::Component("MeshFilter", {{"sharedMesh", out.MeshPath("Terrain")}}),
         SceneParts::Component("MeshRenderer", {{"materials", materials}}),
         SceneParts::Component(
             "TerrainGroundEntity",
             {{"DefaultType", "Ground"},
              {"GroundConfigs",
               Json::array(
                   {{{"Caption", "sand"}, {"TextureIndex", kSandLayer}, {"GroundType", "Sand"}},
                    {{"Caption", "dirt"}, {"TextureIndex", kDirtLayer}, {"GroundType", "Dirt"}},
                    {{"Caption", "desert"}, {"TextureIndex", kDesertLayer}, {"GroundType", "Desert"}},
                    {{"Caption", "grass"}, {"TextureIndex", kGrassLayer}, {"GroundType", "Ground"}}})},
              {"DominateTextures", dominant},
              {"StepX", kCell},
              {"StepZ", kCell},
              {"TerrainPos", {-kSize / 2, 0, -kSize / 2}}})});
    objects.push_back(std::move(t));
  }

  // Ramps on the flat: a 12 degree slope 6 m wide up to a short top, heading along z or x.
  struct Ramp {
    Vector3 foot;
    float heading;
  };
  const Ramp ramps[] = {{{40, 0, -60}, 0}, {{-70, 0, 20}, 90}, {{90, 0, 60}, 300}};
  constexpr double kRampDegrees = 12, kSlopeLength = 16;
  int r = 0;
  for (const Ramp& ramp : ramps) {
    const double a = kRampDegrees * 3.14159265358979323846 / 180;
    const double h = std::sin(a) * kSlopeLength;  // top height
    const double hd = ramp.heading * 3.14159265358979323846 / 180;
    const Vector3 fwd{static_cast<float>(std::sin(hd)), 0, static_cast<float>(std::cos(hd))};
    // The slope box is 0.4 m thick; its top face runs from the foot to the top edge.
    const double along = std::cos(a) * kSlopeLength / 2;
    const Vector3 up{0, 1, 0};
    const Vector3 mid = ramp.foot + fwd * static_cast<float>(along) + up * static_cast<float>(h / 2);
    const Vector3 normal = up * static_cast<float>(std::cos(a)) - fwd * static_cast<float>(std::sin(a));
    Json slope = SceneParts::Box("Ramp " + std::to_string(++r), "Road", mid - normal * 0.2f,
                                 {6, 0.4f, static_cast<float>(kSlopeLength)}, 0, kConcrete, "Asphalt");
    slope["rotation"] = Json::array({SceneParts::Round(-kRampDegrees), SceneParts::Round(ramp.heading), 0});
    objects.push_back(std::move(slope));
    const Vector3 topCentre =
        ramp.foot + fwd * static_cast<float>(2 * along + 3) + up * static_cast<float>(h / 2);
    objects.push_back(SceneParts::Box("Ramp " + std::to_string(r) + " Top", "Road", topCentre,
                                      {6, static_cast<float>(h), 6}, ramp.heading, kConcrete, "Asphalt"));
  }

  // The moving platform: a kinematic slab that lifts 4 m and comes back every 12 s.
  {
    Json p = SceneParts::Box("Moving Platform", "Road", {-40, 0.3f, -40}, {8, 0.6f, 12}, 0,
                             "materials/tracks/Platform.json", "Asphalt");
    p["components"].push_back(SceneParts::Component("RigidBody", {{"mass", 2000}, {"isKinematic", true}}));
    p["components"].push_back(
        SceneParts::Component("MovingPlatform", {{"Travel", {0, 4, 0}}, {"Period", 12}}));
    objects.push_back(std::move(p));
  }

  // A shuttle that carries a car 30 m along z and back, and a turntable: kinematic slabs moved by
  // MoveRB and RotateRB, so what stands on them rides along.
  {
    const Vector3 from{-100, 0.2f, -70}, to{-100, 0.2f, -40};
    Json p = SceneParts::Box("Shuttle Platform", "Road", from, {6, 0.4f, 8}, 0,
                             "materials/tracks/Platform.json", "Asphalt");
    p["components"].push_back(SceneParts::Component("RigidBody", {{"mass", 2000}, {"isKinematic", true}}));
    p["components"].push_back(SceneParts::Component("MoveRB", {{"StartPosition", SceneParts::Vec(from)},
                                                               {"EndPosition", SceneParts::Vec(to)},
                                                               {"Speed", 3},
                                                               {"UseRBMovePosition", true}}));
    objects.push_back(std::move(p));
    Json t = SceneParts::Box("Turntable", "Road", {-60, 0.15f, -110}, {10, 0.3f, 10}, 0,
                             "materials/tracks/Platform.json", "Asphalt");
    t["components"].push_back(SceneParts::Component("RigidBody", {{"mass", 4000}, {"isKinematic", true}}));
    t["components"].push_back(SceneParts::Component("RotateRB", {{"RotateVelocity", {0, 15, 0}}}));
    objects.push_back(std::move(t));
  }

  // Concrete plazas to walk on.
  objects.push_back(SceneParts::Box("Walkable Spot 1", "Default", {20, 0.05f, 40}, {24, 0.1f, 24}, 0,
                                    kConcrete, "Asphalt"));
  objects.push_back(SceneParts::Box("Walkable Spot 2", "Default", {-30, 0.05f, 90}, {18, 0.1f, 18}, 0,
                                    kConcrete, "Asphalt"));
  {
    // The parked trailer stands on its wheels and support leg under the spot.
    // Facing east into open ground: a car couples it and tows it round a 35 m circle to the north.
    Json spot = SceneParts::Object("TrailerSpot", kTrailerSpot);
    spot["rotation"] = Json::array({0, 90, 0});
    spot["children"] = Json::array({SceneParts::Instance(
        "Parked Trailer", "templates/trailers/BoxTrailer.json", "", Vector3::Zero(), 0)});
    objects.push_back(std::move(spot));
  }

  // The first starts stand on a paved pad so a car begins on asphalt.
  objects.push_back(
      SceneParts::Box("Start Pad", "Road", {0, 0.05f, 0}, {20, 0.1f, 20}, 0, kConcrete, "Asphalt"));
  for (int k = 0; k < 4; ++k)
    objects.push_back(
        SceneParts::Respawn("Start " + std::to_string(k + 1), {-6.0f + 4.0f * k, 0.15f, -2}, 0));
  // The player starts on foot between two parked cars on the pad: walk up to one and get in, leave
  // it, take the other. The character brings the camera, so the scene holds none.
  objects.push_back(
      SceneParts::Instance("Parked Hatchback", "templates/cars/Hatchback.json", "", {-4, 0.15f, 7}, 0));
  objects.push_back(SceneParts::Instance("Parked Coupe", "templates/cars/Coupe.json", "", {4, 0.15f, 7}, 0));
  objects.push_back(SceneParts::Instance("Character", "templates/Character.json", "", {0, 1.0f, 7}, 0));
  // A pickup parked just ahead of the trailer with its tow ball 1.3 m from the coupling head: back up
  // a metre, couple (T) and tow.
  objects.push_back(SceneParts::Instance("Pickup", "templates/cars/Pickup.json", "pickup",
                                         {kTrailerSpot.x + 6.7f, 0.05f, kTrailerSpot.z}, 90));
  // The motorbike waits beside the starts.
  objects.push_back(
      SceneParts::Instance("Motorbike", "templates/bikes/Motorbike.json", "", {9, 0.12f, -2}, 0));
  // The car chosen in the car selection waits a few steps ahead of the character.
  objects.push_back(SceneParts::SpawnPoint({0, 0.15f, 13}, 0));
  objects.push_back(SceneParts::GameMenu());

  out.scene = Json{{"format", 1}, {"objects", std::move(objects)}};
  out.comment =
      "The free-roam map, generated by zavrin-trackgen (tools/trackgen/FreeRoam.cpp): do not edit by hand.\n"
      "An 800 m terrain with desert, sand, grass and dirt bands along x (TerrainGroundEntity, 10 m cells), "
      "flat\n"
      "in the middle, ramps, a moving platform, a shuttle and a turntable, walkable plazas, a trailer parked "
      "at the TrailerSpot and "
      "four "
      "Respawn points;\n"
      "the player starts on foot between two parked cars, the chosen car spawned ahead, a pickup by the "
      "trailer, a motorbike by the starts; the game menu.";
  out.meshes.push_back(std::move(terrain));
  return out;
}

}  // namespace trackgen
