/*
 * Chooses the car the player drives and keeps the lists the choice is made from. OnStart completes
 * those lists, creates a car from a template when the scene has none, and then binds the player to
 * the first car. SetNextCar walks the same list and goes through the same binding step, so
 * playerCar1_ must hold the new car before UpdateSelectedCars runs. Reloading the scene and
 * changing the time scale stand apart from this car state.
 */
#include "game/GameController.h"

#include <algorithm>
#include <cmath>

#include "effects/SoundHelper.h"
#include "effects/VehicleSFX.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/SceneManager.h"
#include "foundation/B.h"
#include "foundation/InputHelper.h"
#include "foundation/MathExtentions.h"
#include "game/InitializePlayer.h"
#include "game/ParkedCarControl.h"
#include "game/PlayerController.h"

namespace Zavrin {

namespace {

// The first template among the game's vehicles whose root is a car.
const engine::Template* FirstCarTemplate() {
  const Zavrin::GameSettings* settings = B::GameSettings();
  if (!settings) return nullptr;
  for (const auto& entry : settings->AvailableVehicles) {
    const engine::Template* t = entry.Get();
    // The controller must sit on the template's root, because OnStart looks for it on the root of
    // the created object too.
    if (t && t->Root() && t->Root()->GetComponent<CarController>()) return t;
  }
  return nullptr;
}

}  // namespace

bool GameController::SplitScreen() {
  return InputHelper::InputSupportSplitScreen() && SoundHelper::SoundSupportSplitScreen();
}

void GameController::OnStart() {
  if (TimeScaleText) TimeScaleText->Owner().SetActive(false);

  engine::Scene& scene = GetScene();
  // Start positions set beforehand win; the tag search only fills an empty list.
  if (StartPositions.empty()) {
    std::vector<engine::SceneObject*> respawns;
    scene.FindObjectsWithTag("Respawn", respawns);
    for (engine::SceneObject* o : respawns) StartPositions.emplace_back(o);
  }

  // Empty references go first, since the front entry becomes the player's car and SetNextCar
  // indexes the list directly.
  std::erase_if(AllCars, [](const engine::Ref<CarController>& car) { return !car; });

  std::vector<VehicleController*> vehicles;
  scene.FindObjectsOfType(vehicles);
  AllVehicles.assign(vehicles.begin(), vehicles.end());

  std::vector<CarController*> cars;
  scene.FindObjectsOfType(cars);
  // Cars found in the scene are appended behind those already listed, without duplicates. With B
  // listed and A, B, C found, the order becomes B, A, C, and the player starts in B.
  for (CarController* car : cars) {
    if (std::find(AllCars.begin(), AllCars.end(), car) == AllCars.end()) AllCars.emplace_back(car);
  }

  if (!playerCar1_) {
    if (!AllCars.empty()) {
      playerCar1_ = AllCars.front();
    } else {
      const engine::Template* carTemplate = FirstCarTemplate();
      if (!carTemplate) {
        engine::log::Error("[{}] GameController: no car in the scene and none among the available vehicles",
                           Owner().Name());
        return;
      }
      engine::SceneObject* made = nullptr;
      if (!StartPositions.empty() && StartPositions.front()) {
        const engine::SceneObject& start = *StartPositions.front();
        made = engine::Instantiate(*carTemplate, start.Position(), start.Rotation());
      } else {
        made = engine::Instantiate(*carTemplate);
      }
      CarController* car = made ? made->GetComponent<CarController>() : nullptr;
      if (!car) {
        engine::log::Error("[{}] GameController: the car template could not be created", Owner().Name());
        return;
      }
      // Both lists were filled before this car existed, so it has to be added by hand; otherwise
      // SetNextCar would not find it.
      AllVehicles.emplace_back(car);
      AllCars.emplace_back(car);
      playerCar1_ = car;
    }
  }

  // Reached only with a car to drive: the error returns above leave the player unbound and the
  // screen setting untouched.
  UpdateSelectedCars();
  engine::Application::SetKeepScreenOn(true);
}

void GameController::UpdateSelectedCars() { player1_ = UpdateSelectedCar(player1_.Get(), playerCar1_.Get()); }

InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
  // The first call creates the player controller; later calls pass the same one back in, so a
  // change of car rebinds it instead of making another.
  if (!player) player = PlayerController::CreatePlayerController();
  if (!player) return nullptr;
  // When Initialize refuses the car, the controller keeps its name but is still returned and stays
  // stored in player1_.
  if (player->Initialize(car)) {
    const std::string& name = player->Vehicle()->Owner().Name();
    player->Owner().SetName("PlayerController_" + name);
    engine::log::Info("Player for {} is initialized", name);
  }
  return player;
}

void GameController::SetNextCar() {
  if (AllCars.empty()) return;
  // This has to happen while playerCar1_ still names the car being left.
  if (CarController* current = playerCar1_.Get()) {
    if (Zavrin::VehicleSFX* sfx = current->VehicleSFX()) sfx->RemoveStudioListiner();
  }
  int index = 1;
  if (CarController* current = playerCar1_.Get()) {
    const auto it = std::find(AllCars.begin(), AllCars.end(), current);
    // A current car missing from the list restarts at 0; otherwise the one after it is taken.
    index = it == AllCars.end() ? 0 : static_cast<int>(it - AllCars.begin()) + 1;
  }
  // The upper bound passed is the last valid index. With three cars, leaving the last one asks for
  // 3, which has to come back within 0..2 before it is used as an index.
  index = MathExtentions::Repeat(index, 0, static_cast<int>(AllCars.size()) - 1);
  CarController* left = playerCar1_.Get();
  playerCar1_ = AllCars[index];
  UpdateSelectedCars();
  // The old car is parked after the player has moved to the new one. With a single car both are
  // the same, and the check keeps the car still being driven from being parked.
  if (left && left != playerCar1_.Get()) LeaveBehind(*left);
}

void GameController::LeaveBehind(CarController& car) {
  // The player's seat empties, the car does not: it brakes to a stop and stands with its engine
  // idling, rather than coasting on with a dead engine. A computer driver that kept the car all
  // along drives on.
  ParkedCarControl::Park(car);
  if (!car.EngineIsOn()) car.StartEngine();
}

void GameController::RestartScene() {
  engine::SceneManager* scenes = engine::SceneManager::Current();
  if (!scenes) {
    engine::log::Error("[{}] GameController: no scene manager to reload the scene with", Owner().Name());
    return;
  }
  // The active scene, not this object's own: a controller kept across loads lives in another one.
  scenes->LoadScene(scenes->ActiveSceneBuildIndex());
}

void GameController::ChangeTimeScale(float delta) {
  // Tenths do not add up exactly in binary: keep the scale on whole hundredths, so five steps down
  // from 1 give 0.5 and not 0.49999994.
  const float scale = std::round(std::clamp(engine::Time::TimeScale() + delta, 0.1f, 2.0f) * 100) / 100;
  engine::Time::SetTimeScale(scale);
  // The scale is already applied here, so the command works without a text to show it. The text
  // appears only while the scale differs from 1.
  if (!TimeScaleText) return;
  TimeScaleText->Owner().SetActive(!engine::Mathf::Approximately(scale, 1.0f));
  TimeScaleText->text = fmt::format("Time scale: {:g}", scale);
}

}  // namespace Zavrin
