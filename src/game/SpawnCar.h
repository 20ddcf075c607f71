#pragma once
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"

// Creates the car chosen in the car selection under the mode scene's spawn point, before anything
// starts, so the game controller finds it and gives it to the player.
class SpawnCar : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Template>> cars;  // index = "car"
  engine::Ref<engine::SceneObject> spawnPoint;
  engine::Ref<engine::Camera> cam;  // found at start

  void OnCreate() override;
  void OnStart() override;

  // The car made at create, or null.
  engine::SceneObject* Spawned() const { return spawned_.Get(); }
  // The template the car came from, for whoever names the car by it (a replay, the best lap).
  const engine::Template* SpawnedTemplate() const { return spawned_.Get() ? spawnedTemplate_ : nullptr; }

  static void Describe(engine::TypeBuilder<SpawnCar>& t) {
    t.Field("cars", &SpawnCar::cars).Field("spawnPoint", &SpawnCar::spawnPoint).Field("cam", &SpawnCar::cam);
  }

 private:
  engine::Ref<engine::SceneObject> spawned_;
  const engine::Template* spawnedTemplate_ = nullptr;
};
