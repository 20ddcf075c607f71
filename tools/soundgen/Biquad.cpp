/*
 * Computes coefficients for second-order filters and runs samples through them. Each setter turns
 * corner and Q into two shared terms through Prepare, and Set divides them by a0 so that Process
 * needs no division. Setters leave z1_ and z2_ alone, so a corner can move in mid-signal.
 */
#include "soundgen/Biquad.h"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Terms {
  double cosW, alpha;
};

// q must not be zero, since it is a divisor. At a rate of 22050 the corner stops at 10804.5 Hz, so
// 12000 is lowered to that; the 1 Hz floor keeps sin(w) and with it alpha above zero.
Terms Prepare(double rate, double hz, double q) {
  // Keep the corner below Nyquist so a sweep cannot make the filter unstable.
  const double w = 2.0 * kPi * std::clamp(hz, 1.0, rate * 0.49) / rate;
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}

}  // namespace

Biquad Biquad::LowPass(double rate, double hz, double q) {
  Biquad f;
  f.SetLowPass(rate, hz, q);
  return f;
}

Biquad Biquad::HighPass(double rate, double hz, double q) {
  Biquad f;
  f.SetHighPass(rate, hz, q);
  return f;
}

Biquad Biquad::BandPass(double rate, double hz, double q) {
  Biquad f;
  f.SetBandPass(rate, hz, q);
  return f;
}

void Biquad::SetLowPass(double rate, double hz, double q) {
  const Terms t = Prepare(rate, hz, q);
  Set((1 - t.cosW) / 2, 1 - t.cosW, (1 - t.cosW) / 2, 1 + t.alpha, -2 * t.cosW, 1 - t.alpha);
}

void Biquad::SetHighPass(double rate, double hz, double q) {
  const Terms t = Prepare(rate, hz, q);
  Set((1 + t.cosW) / 2, -(1 + t.cosW), (1 + t.cosW) / 2, 1 + t.alpha, -2 * t.cosW, 1 - t.alpha);
}

void Biquad::SetBandPass(double rate, double hz, double q) {
  const Terms t = Prepare(rate, hz, q);
  Set(t.alpha, 0, -t.alpha, 1 + t.alpha, -2 * t.cosW, 1 - t.alpha);
}

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

float Biquad::Process(float x) {
  // Transposed direct form II in double: quiet at low corners where float would hiss.
  const double y = b0_ * x + z1_;
  // Uses the old z2_, so it has to run before the next line overwrites that value.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return static_cast<float>(y);
}

void Biquad::Reset() { z1_ = z2_ = 0; }

void Biquad::Run(std::vector<float>& x) {
  for (float& v : x) v = Process(v);
}

void Biquad::RunPeriodic(std::vector<float>& x) {
  // The output of this pass is dropped and v is a copy, so Run still finds the unfiltered samples.
  for (const float v : x) Process(v);
  Run(x);
}

}  // namespace soundgen
