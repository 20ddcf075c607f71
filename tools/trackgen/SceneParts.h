#pragma once
// The building blocks of generated scene files, written in the content format the scene loader
// reads. Numbers are rounded to millimetres (and 0.001 degrees) so files stay short and stable.
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "engine/core/Vector3.h"

namespace trackgen {

struct PathWaypoint {
  engine::Vector3 position;
  float speedLimit = 0;
  float overtakeLeft = 0, overtakeRight = 0;
};

class SceneParts {
 public:
  static double Round(double v);
  static engine::Json Vec(const engine::Vector3& v);
  static engine::Json Object(const std::string& name, const engine::Vector3& position);
  static engine::Json Component(const std::string& type, engine::Json fields = engine::Json::object());
  // A static object showing `meshPath` with one material per sub-mesh and colliding with its
  // triangles; `ground` names the surface kind of an ObjectGroundEntity (empty for none). Surfaces
  // (with a ground kind) cast no shadows.
  static engine::Json MeshObject(const std::string& name, const std::string& layer,
                                 const std::string& meshPath, const std::vector<std::string>& materials,
                                 const std::string& ground);
  // A box of the unit cube mesh with a box collider.
  static engine::Json Box(const std::string& name, const std::string& layer, const engine::Vector3& centre,
                          const engine::Vector3& size, float headingDegrees, const std::string& material,
                          const std::string& ground);
  static engine::Json Sun(const engine::Vector3& rotation);
  // The town's evening: a low orange sun and a darkening sky, so headlights and lamps show.
  static engine::Json DuskSun(const engine::Vector3& rotation);
  // The "Main Camera" at `position` looking at `target`.
  static engine::Json Camera(const engine::Vector3& position, const engine::Vector3& target);
  static engine::Json DuskCamera(const engine::Vector3& position, const engine::Vector3& target);
  // The surfaces' grip and rolling resistance: asphalt, grass and earth, sand, gravel, dirt and desert.
  static engine::Json GroundDetection();
  // The particle templates the surfaces throw up (templates/effects/<Name>.json): tyre smoke on
  // asphalt, sand, gravel, dirt and desert dust. Path inside the assets folder, then the file's text.
  static std::vector<std::pair<std::string, std::string>> SurfaceEffects();
  // An instance of a template facing `headingDegrees`; `id` may be empty.
  static engine::Json Instance(const std::string& name, const std::string& templatePath,
                               const std::string& id, const engine::Vector3& position, float headingDegrees);
  // A start position tagged "Respawn" facing `headingDegrees`.
  static engine::Json Respawn(const std::string& name, const engine::Vector3& position, float headingDegrees);
  // Where the car chosen in the car selection is created, with its SpawnCar over the eight shop cars
  // (car 1 first); the object's id is "spawn". It comes before the scene's other cars, so the game
  // controller finds the spawned car first and gives it to the player.
  static engine::Json SpawnPoint(const engine::Vector3& position, float headingDegrees);
  // The score, pause panel, respawn and way back to the main menu over a mode scene.
  static engine::Json GameMenu();
  // An AIPath object whose waypoints are its children (ids "<idPrefix>0", "<idPrefix>1", ...).
  static engine::Json Path(const std::string& name, const std::string& idPrefix,
                           const std::vector<PathWaypoint>& waypoints, bool looped, float maxSpeed);
  // Gives the AIPath of a Path() object the driver configuration asset at `assetPath`.
  static void SetPathConfig(engine::Json& path, const std::string& assetPath);
  // Waypoints at `count` evenly spread samples of a closed line, from sample `first` on, so the closing
  // segment is as long as the others.
  static std::vector<size_t> EvenSamples(size_t samples, size_t first, double spacing, double length);
  // Euler angles (x pitch down, y heading) that look along `direction`.
  static engine::Vector3 LookRotation(const engine::Vector3& direction);
};

}  // namespace trackgen
