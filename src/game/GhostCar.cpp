/*
 * Builds a see-through copy of a car and moves it through a list of recorded poses, one per
 * physics step. Create copies the visible parts under a new root, and SetLap supplies the poses.
 * PerPhysicsStep then reads the player's standing to decide when to start again, advance or hide.
 * Only the root is moved; the parts keep the local poses they got at creation.
 */
#include "game/GhostCar.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/MeshFilter.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

namespace Zavrin {

GhostCar* GhostCar::Create(VehicleController& car, RaceStandings* standings) {
  engine::SceneObject& source = car.Owner();
  engine::SceneObject* root = source.GetScene().CreateObject("Ghost Car");
  root->SetLayer(source.Layer());
  GhostCar* ghost = root->AddComponent<GhostCar>();
  ghost->Car = &car;
  ghost->Standings = standings;
  // Part positions and rotations are turned into the car's own frame, so setting the root to a
  // recorded pose puts every part in place. A part 2 units to the car's right gets local x = 2,
  // whichever way the car faces.
  const engine::Quaternion toLocal = engine::Quaternion::Inverse(source.Rotation());
  std::vector<engine::MeshRenderer*> renderers;
  source.GetComponentsInChildren(renderers);
  std::unordered_map<const engine::Material*, engine::Material*> seeThrough;
  for (const engine::MeshRenderer* r : renderers) {
    const engine::MeshFilter* filter = r->GetComponent<engine::MeshFilter>();
    if (!filter || !filter->SharedMesh()) continue;
    const engine::SceneObject& part = r->Owner();
    engine::SceneObject* copy = source.GetScene().CreateObject(part.Name(), root);
    copy->SetLocalPosition(toLocal * (part.Position() - source.Position()));
    copy->SetLocalRotation(toLocal * part.Rotation());
    copy->SetLocalScale(part.LossyScale());
    copy->AddComponent<engine::MeshFilter>()->SetSharedMesh(filter->SharedMesh());
    engine::MeshRenderer* look = copy->AddComponent<engine::MeshRenderer>();
    look->castShadows = false;
    for (const engine::Ref<engine::Material>& ref : r->materials) {
      const engine::Material* m = ref.Get();
      // Each source material is copied once and shared by all parts that use it. A null material
      // is a key too and yields a default see-through one.
      auto [at, fresh] = seeThrough.try_emplace(m, nullptr);
      if (fresh) {
        auto glass = std::make_unique<engine::Material>();
        if (m) {
          glass->baseColor = m->baseColor;
          glass->baseColorTexture = m->baseColorTexture;
          glass->roughness = m->roughness;
          glass->metalness = m->metalness;
          glass->emission = m->emission * kOpacity;
        }
        // Alpha is capped at 1 before scaling: 1 gives 0.35, 0.5 gives 0.175, and 2 also gives
        // 0.35.
        glass->baseColor.a = std::min(glass->baseColor.a, 1.0f) * kOpacity;
        glass->transparent = true;
        at->second = glass.get();
        // The ghost owns the copies; the renderers only hold references to them.
        ghost->materials_.push_back(std::move(glass));
      }
      look->materials.emplace_back(at->second);
    }
  }
  ghost->Show(-1);
  return ghost;
}

void GhostCar::SetLap(std::vector<ReplayPose> lap) {
  lap_ = std::move(lap);
  step_ = 0;
  Show(-1);
}

void GhostCar::Show(int index) {
  shown_ = index;
  engine::SceneObject& root = Owner();
  // Hiding switches off the children only; the root, which carries this component, stays active. A
  // negative index must return here, before lap_ is indexed.
  if (index < 0) {
    for (size_t i = 0; i < root.ChildCount(); ++i) root.Child(i)->SetActive(false);
    return;
  }
  const ReplayPose& p = lap_[static_cast<size_t>(index)];
  root.SetPositionAndRotation(p.position, p.rotation);
  for (size_t i = 0; i < root.ChildCount(); ++i) root.Child(i)->SetActive(true);
}

void GhostCar::PerPhysicsStep() {
  if (lap_.empty()) return;
  const RaceStandings* standings = Standings.Get();
  const VehicleController* car = Car.Get();
  // While the race is not running, step_ stands still and the ghost keeps its present state.
  if (!standings || !standings->Running() || !car) return;
  const RaceStandings::Standing* mine = nullptr;
  for (const RaceStandings::Standing& s : standings->Standings())
    if (s.Car.Get() == car) mine = &s;
  if (!mine) return;
  if (mine->LapsDone != lapsDone_) {
    // The player starts a lap: so does the ghost.
    lapsDone_ = mine->LapsDone;
    step_ = 0;
  }
  // A recording shorter than the current lap runs out: with 3 poses, steps 0 to 2 are shown, then
  // the ghost hides until LapsDone changes.
  if (mine->Finished || step_ >= static_cast<int>(lap_.size())) {
    if (shown_ >= 0) Show(-1);
    return;
  }
  Show(step_++);
}

}  // namespace Zavrin
