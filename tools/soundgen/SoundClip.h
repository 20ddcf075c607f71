#pragma once
// One generated sound before it is written: mono float samples in -1..1 and what the index file says
// about it.
#include <string>
#include <vector>

namespace soundgen {

struct SoundClip {
  std::string name;  // path below assets/sounds without extension, e.g. "engine/v8_low"
  int rate = 22050;
  bool loop = false;
  std::vector<float> samples;
  // Engine loops only: the rpm the loop was made at (pitch = rpm / baseRpm) and its engine.
  float baseRpm = 0;
  int cylinders = 0;
  std::string family;

  double Seconds() const { return static_cast<double>(samples.size()) / rate; }
};

}  // namespace soundgen
