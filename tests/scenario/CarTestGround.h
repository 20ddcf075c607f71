#pragma once
// The car test ground from the repository's assets, loaded headless with real physics, and test cars
// from its car template placed on it with a scripted driver each.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/EngineTypes.h"
#include "support/SceneTestContext.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace test {

// A fresh car test ground; cars of our own are added beside the scene's start car.
class TestGround {
 public:
  TestGround() {
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    loaded = engine::SceneBuilder::LoadFile(ctx.Scene(), store, "scenes/CarTest.json");
  }

  // A test car with a scripted driver, its tyres on the surface at `position`, facing +z.
  // `alter` changes the copy before any of it is set up (as a broken template would be).
  Zavrin::CarController* AddCar(const engine::Vector3& position, ScriptedCarControl** driver,
                                const std::function<void(engine::SceneObject&)>& alter = {}) {
    engine::Template* t = store.Load<engine::Template>("templates/TestCar.json");
    if (!t) return nullptr;
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o =
        engine::Instantiate(*t, position + engine::Vector3{0, 0.03f, 0}, engine::Quaternion::Identity());
    Zavrin::CarController* car = o ? o->GetComponent<Zavrin::CarController>() : nullptr;
    if (car) {
      *driver = o->AddComponent<ScriptedCarControl>();
      car->SetCarControl(*driver);
      if (alter) alter(*o);
    }
    ctx.runtime.EndConstruction();
    return car;
  }

  // Removes the scene's own car, which stands in the middle of the asphalt lane (x 0, z -160).
  void RemoveStartCar() {
    if (engine::SceneObject* o = ctx.Scene().Find("Test Car")) ctx.runtime.DestroyImmediate(o);
  }

  test::SceneTestContext ctx;  // first: its log captures everything to the end
  engine::FileAssetStore store{std::string(ZAVRIN_SOURCE_DIR) + "/assets"};
  engine::ScopedAssetStore scope{store};
  bool loaded = false;
};

inline std::vector<Zavrin::Wheel*> DriveWheels(Zavrin::CarController& car) {
  std::vector<Zavrin::Wheel*> out;
  for (const auto& w : car.DriveWheels) out.push_back(w.Get());
  return out;
}

inline float MaxDriveSlip(Zavrin::CarController& car) {
  float slip = 0;
  for (Zavrin::Wheel* w : DriveWheels(car)) slip = std::max(slip, w->ForwardSlipNormalized);
  return slip;
}

}  // namespace test
