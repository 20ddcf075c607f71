#pragma once
// What stands beside the roads: trees, bushes, tyre walls, a catch fence, a grandstand and the
// start/finish gantry round the circuit; lamp posts in the town. Placed by rules that keep the road,
// its run-off and the computer drivers' paths clear: every rule says how far from the line it stands,
// and a rule that would stand inside the kept-clear band is an error naming it. Objects a rule places
// in a row are skipped where another part of the road (a hairpin's other leg) comes near.
#include <string>
#include <vector>

#include "engine/assets/ContentJson.h"
#include "trackgen/CenterLine.h"
#include "trackgen/GeneratedTrack.h"

namespace trackgen {

struct SceneryRule {
  std::string name;
  double offset = 0;  // metres from the centre line to the object's near side
};

class Scenery {
 public:
  // False with "scenery rule \"<name>\": ..." when `rule` would stand closer than `clear` metres to
  // the centre line.
  static bool CheckRule(const SceneryRule& rule, double clear, std::string& error);

  // The circuit's scenery: meshes into `track`, objects appended to `objects`. `clear` is the band
  // from the centre line kept free of anything solid (road, run-off, barrier). False with the
  // broken rule's message.
  static bool AddToCircuit(const CenterLine& line, size_t startSample, double roadWidth, double clear,
                           GeneratedTrack& track, engine::Json& objects, std::string& error);
  // Lamp posts on the town's pavement corners, set back from the kerb.
  static bool AddToTown(const std::vector<double>& streetCentres, double streetWidth, double block,
                        float pavementTop, GeneratedTrack& track, engine::Json& objects, std::string& error);
};

}  // namespace trackgen
