/*
 * Appends the car's pose on each physics step and watches its standing for a higher LapsDone. When
 * that rises, the poses since lapStart_ go into a ReplayFile that KeepBestLap accepts or turns
 * down. Race() copies the whole list instead.
 */
#include "game/RaceRecorder.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/BestLaps.h"

namespace Zavrin {

const RaceStandings::Standing* RaceRecorder::Find() const {
  const RaceStandings* standings = Standings.Get();
  const VehicleController* car = Car.Get();
  if (!standings || !car) return nullptr;
  for (const RaceStandings::Standing& s : standings->Standings())
    if (s.Car.Get() == car) return &s;
  return nullptr;
}

void RaceRecorder::OnStart() {
  // Room for the whole race (five minutes a lap and one more), so recording does not allocate as
  // it goes.
  const int laps = Standings ? Standings->Laps : 1;
  // With 3 laps and a 0.02 s step this is 4 * 300 / 0.02, about 60000 poses.
  poses_.reserve(static_cast<size_t>((laps + 1) * 300.0 / engine::Time::FixedDeltaTime()));
}

void RaceRecorder::PerPhysicsStep() {
  const VehicleController* car = Car.Get();
  if (!car) return;
  poses_.push_back({car->Owner().Position(), car->Owner().Rotation()});
  const RaceStandings::Standing* s = Find();
  if (!s || s->LapsDone <= lapsDone_) return;
  lapsDone_ = s->LapsDone;
  const size_t lapStart = lapStart_;
  // Moved on before the return below, so the next lap starts at its own first pose even when this
  // one is not offered.
  lapStart_ = poses_.size();
  if (BestLapFile.empty() || s->LapTimes.empty()) return;
  ReplayFile lap;
  lap.track = Track;
  lap.car = CarName;
  lap.seed = Seed;
  lap.lapTime = s->LapTimes.back();
  // The input runs from the start of the recording, while the poses below are this lap's alone.
  if (InputSoFar) lap.input = InputSoFar();
  lap.poses.assign(poses_.begin() + static_cast<std::ptrdiff_t>(lapStart), poses_.end());
  std::string message;
  const BestLapResult result = KeepBestLap(BestLapFile, lap, message);
  if (result == BestLapResult::Failed) {
    engine::log::Error("Best lap: {}", message);
  } else {
    engine::log::Info("Best lap: {}", message);
    if (result == BestLapResult::Kept) ++lapsKept_;
  }
}

ReplayFile RaceRecorder::Race() const {
  ReplayFile race;
  race.track = Track;
  race.car = CarName;
  race.seed = Seed;
  // Here the time spans the whole recording: 500 poses at 0.02 s give 10 s.
  race.lapTime = static_cast<float>(poses_.size() * engine::Time::FixedDeltaTime());
  if (InputSoFar) race.input = InputSoFar();
  race.poses = poses_;
  return race;
}

}  // namespace Zavrin
