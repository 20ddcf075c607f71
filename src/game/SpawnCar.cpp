#include "game/SpawnCar.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"
#include "game/GamePreferences.h"

void SpawnCar::OnCreate() {
  if (!spawnPoint) {
    engine::log::Error("[{}] SpawnCar without a spawn point in scene \"{}\"; no car spawned", Owner().Name(),
                       GetScene().Name());
    return;
  }
  // Without a preference store (a headless run) every key reads as missing: car 0, as on a fresh
  // install.
  const engine::PreferenceStore* store = GamePreferences::Store();
  const std::optional<int> index = store ? GamePreferences::CarIndex(*store) : std::optional<int>(0);
  if (!index) return;  // the game controller picks a car of its own
  if (*index >= static_cast<int>(cars.size()) || !cars[*index]) {
    engine::log::Error("[{}] SpawnCar has no template for car {} in scene \"{}\"", Owner().Name(), *index,
                       GetScene().Name());
    return;
  }
  spawned_ = engine::Instantiate(*cars[*index], spawnPoint.Get());
  spawnedTemplate_ = cars[*index].Get();
}

void SpawnCar::OnStart() {
  engine::Application::SetTargetFrameRate(120);
  cam = GetScene().FindObjectOfType<engine::Camera>();
  if (cam) cam->farClip = 1000;
}
