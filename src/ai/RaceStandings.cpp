/*
 * Follows cars round a looped path and turns their progress into laps, lap times, places and a
 * finishing order. OnStart gathers the cars, finds where each stands on the path and makes this
 * the current standings; every physics step then runs Track for each car and Rank once. The
 * entries of standings_ keep their places after the start, because order_ and finishingOrder_
 * refer to them by index. When all have finished it stops being current, yet its results can still
 * be read.
 */
#include "ai/RaceStandings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Zavrin {

// The clock runs on after the last finish, since running_ is not cleared there; finished cars keep
// their own stored times.
double RaceStandings::RaceTime() const { return running_ ? engine::Time::GameTime() - startTime_ : 0.0; }

const RaceStandings::Standing* RaceStandings::AtPosition(int position) const {
  if (position < 1 || position > static_cast<int>(order_.size())) return nullptr;
  return &standings_[order_[position - 1]];
}

// Cars are matched by the identity of their scene object. On false, the caller's standing is left
// untouched.
bool RaceStandings::TryGetStanding(const engine::SceneObject& car, RaceStanding& standing) const {
  if (!running_) return false;
  for (const Standing& s : standings_) {
    const VehicleController* vehicle = s.Car.Get();
    if (!vehicle || &vehicle->Owner() != &car) continue;
    standing.Position = s.Position;
    standing.Racers = static_cast<int>(standings_.size());
    standing.Laps = Laps;
    // A finished car shows its last lap, stopped at its time.
    standing.Lap = s.Finished ? Laps : std::min(s.LapsDone + 1, Laps);
    standing.LapTime = s.Finished ? (s.LapTimes.empty() ? 0.0f : s.LapTimes.back())
                                  : static_cast<float>(RaceTime() - s.LapStartTime);
    return true;
  }
  return false;
}

void RaceStandings::StopBeingCurrent() {
  // Lets go only of its own registration, so standings that became current later are not removed.
  if (IRaceStandings::Current() == this) IRaceStandings::SetCurrent(nullptr);
}

void RaceStandings::OnDestroy() { StopBeingCurrent(); }

void RaceStandings::OnStart() {
  if (!Path) Path = AIPath::FirstPath();
  AIPath* path = Path.Get();
  // Refusing here leaves running_ false, so the clock reads zero and no steps are tracked. A
  // positive length matters because Track divides by it.
  if (!path || !path->LoopedPath || path->PointsCount < 2 || path->Length() <= 0) {
    engine::log::Error("[{}] RaceStandings needs a looped AIPath with two waypoints or more", Owner().Name());
    return;
  }
  if (Laps < 1) {
    engine::log::Error("[{}] RaceStandings: {} laps is no race, one is run", Owner().Name(), Laps);
    Laps = 1;
  }
  // Spawned cars exist by now: they were made as the scene was created, before anything started.
  std::vector<engine::Ref<VehicleController>> spawned;
  for (const engine::Ref<engine::SceneObject>& point : SpawnPoints)
    if (point)
      if (VehicleController* v = point->GetComponentInChildren<VehicleController>()) spawned.emplace_back(v);
  if (!spawned.empty()) {
    // A spawned car that is also listed in Cars is taken out first, so putting it at the front
    // does not enter it twice.
    std::erase_if(Cars, [&](const engine::Ref<VehicleController>& c) {
      return std::find(spawned.begin(), spawned.end(), c) != spawned.end();
    });
    Cars.insert(Cars.begin(), spawned.begin(), spawned.end());
  }
  if (Cars.empty()) {
    std::vector<VehicleController*> found;
    GetScene().FindObjectsOfType(found);
    for (VehicleController* v : found) Cars.emplace_back(v);
  }
  standings_.clear();
  standings_.reserve(Cars.size());
  const float length = path->Length();
  for (const engine::Ref<VehicleController>& ref : Cars) {
    const VehicleController* car = ref.Get();
    if (!car) continue;
    Standing s;
    s.Car = ref;
    s.LapTimes.reserve(static_cast<size_t>(Laps));
    // The nearest half-metre step of the path.
    const engine::Vector3 position = car->Owner().Position();
    float bestSqr = (path->GetRoutePoint(0).Position - position).SqrMagnitude();
    // Walks the whole loop in half-metre steps, 799 of them for 400 m. Only a strictly nearer
    // point replaces the best, so a tie keeps the earlier one.
    for (float d = 0.5f; d < length; d += 0.5f) {
      const float sqr = (path->GetRoutePoint(d).Position - position).SqrMagnitude();
      if (sqr < bestSqr) {
        bestSqr = sqr;
        s.Progress = d;
      }
    }
    // A grid stands behind the line: a car nearer the end of the loop than its start has the whole
    // lap still to come.
    s.RaceDistance = s.Progress > length * 0.5f ? s.Progress - length : s.Progress;
    // On a 400 m loop a car found at 390 starts with a RaceDistance of -10. The entry is moved
    // because a copy need not keep the capacity reserved for LapTimes, which Track relies on.
    standings_.push_back(std::move(s));
  }
  order_.resize(standings_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
  finishingOrder_.clear();
  finishingOrder_.reserve(standings_.size());
  running_ = true;
  startTime_ = engine::Time::GameTime();
  positionChanges_ = 0;
  Rank();
  // Sorting the grid counts as swaps in Rank, so the counter is cleared again before racing
  // starts.
  positionChanges_ = 0;
  IRaceStandings::SetCurrent(this);
}

void RaceStandings::Track(Standing& s, AIPath& path) {
  const VehicleController* car = s.Car.Get();
  if (!car || s.Finished) return;
  const engine::Vector3 position = car->Owner().Position();
  const float step = std::fmax(car->CurrentSpeed() * engine::Time::FixedDeltaTime(), 0.5f);
  const float before = s.Progress;
  RoutePoint point = path.GetRoutePoint(s.Progress);
  const int most = static_cast<int>(path.Length() / 0.5f);
  // A negative dot product means the path point is behind the car, so Progress moves on until it
  // is level or ahead. It never moves back, and the step count caps one call at about a lap of
  // half-metre steps.
  for (int i = 0; i < most && engine::Vector3::Dot(point.Direction, point.Position - position) < 0; ++i) {
    s.Progress += step;
    point = path.GetRoutePoint(s.Progress);
  }
  s.RaceDistance += s.Progress - before;

  const float length = path.Length();
  // Cars still behind the line have no laps; 810 m on a 400 m loop makes two.
  const int lapsDone = s.RaceDistance < 0 ? 0 : static_cast<int>(std::floor(s.RaceDistance / length));
  const double now = RaceTime();
  // Should several laps fall due in one step, each is counted, the later ones with a time of zero.
  while (s.LapsDone < lapsDone && !s.Finished) {
    ++s.LapsDone;
    // Stays within the reserved room, so recording a lap does not allocate during a physics step.
    if (s.LapTimes.size() < s.LapTimes.capacity())
      s.LapTimes.push_back(static_cast<float>(now - s.LapStartTime));
    s.LapStartTime = now;
    if (s.LapsDone >= Laps) {
      s.Finished = true;
      s.FinishTime = now;
      // The index comes from the entry's address, so s must be an element of standings_ and not a
      // copy.
      finishingOrder_.push_back(static_cast<int>(&s - standings_.data()));
    }
  }
}

void RaceStandings::Rank() {
  // A finished car keeps its finishing place; the others go by how far they have come. Insertion
  // sort: a handful of cars that rarely change places.
  auto ahead = [this](int a, int b) {
    const Standing& x = standings_[a];
    const Standing& y = standings_[b];
    if (x.Finished != y.Finished) return x.Finished;
    // Cars finishing in the same step share a time; the lower index goes first, which matches the
    // order Track adds them to finishingOrder_.
    if (x.Finished) return x.FinishTime < y.FinishTime || (x.FinishTime == y.FinishTime && a < b);
    return x.RaceDistance > y.RaceDistance;
  };
  for (size_t i = 1; i < order_.size(); ++i) {
    const int moving = order_[i];
    size_t j = i;
    while (j > 0 && ahead(moving, order_[j - 1])) {
      order_[j] = order_[j - 1];
      --j;
      // One is added per car passed, so gaining two places in a step counts two.
      ++positionChanges_;
    }
    order_[j] = moving;
  }
  for (size_t i = 0; i < order_.size(); ++i) standings_[order_[i]].Position = static_cast<int>(i) + 1;
}

void RaceStandings::PerPhysicsStep() {
  AIPath* path = Path.Get();
  if (!running_ || !path) return;
  // All cars are moved on before ranking, so distances from the same step are compared.
  for (Standing& s : standings_) Track(s, *path);
  Rank();
  // The race is over once every car is home: the readouts let it go.
  if (AllFinished()) StopBeingCurrent();
}

}  // namespace Zavrin
