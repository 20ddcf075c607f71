#pragma once
// Where a car stands in a race, for whoever shows it (the dashboard's race readout). The race keeps
// the standings (they need the computer drivers' progress along the path); it registers itself as
// the current source while a race runs and clears it when it ends. Asked per car by its scene object,
// so nothing here needs to know the vehicle types.
#include "engine/core/SceneObject.h"

namespace Zavrin {

struct RaceStanding {
  int Position = 0;   // 1 = leading
  int Racers = 0;     // cars in the race
  int Lap = 0;        // 1 = the first lap
  int Laps = 0;       // laps of the race
  float LapTime = 0;  // seconds into the current lap
};

class IRaceStandings {
 public:
  virtual ~IRaceStandings() = default;
  // False when the car takes no part in the race.
  virtual bool TryGetStanding(const engine::SceneObject& car, RaceStanding& standing) const = 0;

  static IRaceStandings* Current() { return current_; }
  static void SetCurrent(IRaceStandings* standings) { current_ = standings; }

 private:
  static inline IRaceStandings* current_ = nullptr;
};

}  // namespace Zavrin
