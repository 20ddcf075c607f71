#pragma once
// Amplitude shapes: straight segments between breakpoints, and the attack/decay shape most hits use.
#include <utility>
#include <vector>

namespace soundgen {

class Envelope {
 public:
  Envelope() = default;
  // Breakpoints (seconds, level) in time order; before the first and after the last the level holds.
  explicit Envelope(std::vector<std::pair<float, float>> points);

  float At(float seconds) const;

  // Smooth rise over `attack` seconds, then an exponential fall with time constant `decay`.
  static float AttackDecay(float seconds, float attack, float decay);

 private:
  std::vector<std::pair<float, float>> points_;
};

}  // namespace soundgen
