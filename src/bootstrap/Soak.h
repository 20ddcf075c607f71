#pragma once
// A long headless race of computer cars with damage, checked as it goes (see SoakMonitor): the
// field of a race scene, topped up from its parked cars onto slots behind the grid, racing laps
// nobody finishes for a given number of simulated minutes.
#include <cstdint>
#include <string>

#include "tools/SoakMonitor.h"

namespace Zavrin {

struct SoakOptions {
  std::string assetsRoot;
  std::string scene = "scenes/RaceTrack.json";
  int cars = 16;
  double minutes = 30;
  double warmupSeconds = -1;  // a fifth of the run, at most two minutes, when negative
  uint64_t seed = 0;
  // Every car's position and rotation after every physics step, and the final vertices of every
  // car's dented meshes, as raw bits: two runs compare byte for byte.
  std::string tracePath;
};

struct SoakSummary {
  std::string error;  // the run could not start
  std::optional<SoakFault> fault;
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  int cars = 0;
  int laps = 0;     // laps completed, all cars together
  int crashes = 0;  // damaging collisions, all cars together
  int resets = 0;   // cars put back on their wheels or the track
  long steps = 0;
  size_t heapStart = 0, heapWarmup = 0, heapPeak = 0, heapEnd = 0;  // bytes in use
  size_t rssStart = 0, rssWarmup = 0, rssPeak = 0, rssEnd = 0;      // resident bytes
  bool Passed() const { return error.empty() && !fault; }
};

SoakSummary RunSoak(const SoakOptions& options);
std::string FormatSoakSummary(const SoakSummary& summary);

// The process's heap bytes in use and resident set, for the summary and the leak check.
size_t HeapInUse();
size_t ResidentBytes();

}  // namespace Zavrin
