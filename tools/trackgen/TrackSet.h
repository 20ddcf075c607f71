#pragma once
#include <vector>

#include "trackgen/GeneratedTrack.h"

namespace trackgen {

// Every track the generator makes, in a fixed order.
class TrackSet {
 public:
  static std::vector<GeneratedTrack> All();
};

}  // namespace trackgen
