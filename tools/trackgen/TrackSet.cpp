/*
 * Runs the four generators one after another and returns their tracks by value, in the order the
 * calls are written.
 */
#include "trackgen/TrackSet.h"

#include "trackgen/DriftArena.h"
#include "trackgen/FreeRoam.h"
#include "trackgen/PursuitTown.h"
#include "trackgen/RaceTrack.h"

namespace trackgen {

std::vector<GeneratedTrack> TrackSet::All() {
  std::vector<GeneratedTrack> all;
  all.push_back(RaceTrack::Generate());
  all.push_back(DriftArena::Generate());
  all.push_back(PursuitTown::Generate());
  all.push_back(FreeRoam::Generate());
  return all;
}

}  // namespace trackgen
