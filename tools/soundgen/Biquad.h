#pragma once
// Second-order filter (the usual cookbook low-pass, high-pass and band-pass). Coefficients can be
// changed between samples for sweeps; the state is kept.
#include <vector>

namespace soundgen {

class Biquad {
 public:
  static Biquad LowPass(double rate, double hz, double q = 0.7071);
  static Biquad HighPass(double rate, double hz, double q = 0.7071);
  // Unity gain at the centre frequency.
  static Biquad BandPass(double rate, double hz, double q);

  void SetLowPass(double rate, double hz, double q = 0.7071);
  void SetHighPass(double rate, double hz, double q = 0.7071);
  void SetBandPass(double rate, double hz, double q);

  float Process(float x);
  void Reset();
  // Filters `x` in place.
  void Run(std::vector<float>& x);
  // Treats `x` as one period of an endless signal: a first pass settles the state, the second pass
  // writes, so the result still joins end to start.
  void RunPeriodic(std::vector<float>& x);

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);

  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

}  // namespace soundgen
