#pragma once
// A tyre's friction against its slip: from (0, 0) up to the extremum, then down (or up) to the
// asymptote, flat beyond. Zero slope at the extremum and the asymptote, so grip changes smoothly.
// The value times the stiffness is a friction coefficient: force = coefficient x load.
#include "engine/core/TypeRegistry.h"
#include "engine/physics/WheelLanes.h"

namespace engine {

// The tyre model, written once: a curve made ready to evaluate, for one float (Evaluate below) or
// for lanes of them (the wheel solver, several tyres per instruction; see WheelLanes.h). Its value,
// its slope, its grip at the peak and the friction ellipse are worked out here and nowhere else.
// Some forms are turned round for the code they make, with the same bits: docs/physics.md,
// "Performance".
template <class F>
struct TyreCurve {
  using M = lanes::MaskOf<F>;
  F slip, asymSlip;              // of the extremum and of the asymptote
  F peak, negPeak, asym, range;  // values: the extremum, minus it, the asymptote, asymptote less extremum
  F invSlip, invSpan, invPeak;   // 1 / slip, 1 / (asymSlip - slip), 1 / peak (0 for a flat curve)
  F stiffAgainst;                // minus the stiffness: the force opposes the slip
  F peakGrip;                    // the friction coefficient at the extremum: the most a tyre holds
  F slopeAtZero;                 // the coefficient's slope at zero slip

  [[gnu::always_inline]] static TyreCurve From(F extremumSlip, F extremumValue, F asymptoteSlip,
                                               F asymptoteValue, F stiffness) {
    const F one = lanes::SplatOf<F>(1), small = lanes::SplatOf<F>(1e-4f);
    TyreCurve c;
    c.slip = extremumSlip;
    c.asymSlip = lanes::Max(asymptoteSlip, extremumSlip);
    c.peak = extremumValue;
    c.negPeak = -extremumValue;
    c.asym = asymptoteValue;
    c.range = asymptoteValue - extremumValue;
    c.invSlip = one / lanes::Max(extremumSlip, small);
    c.invSpan = one / lanes::Max(c.asymSlip - extremumSlip, small);
    c.invPeak = lanes::Keep(extremumValue > lanes::SplatOf<F>(0), one / extremumValue);
    c.stiffAgainst = -stiffness;
    c.peakGrip = extremumValue * stiffness;
    // d/dx of peak * (2q - q^2) at 0, times the stiffness.
    c.slopeAtZero = lanes::SplatOf<F>(2) * extremumValue * stiffness * c.invSlip;
    return c;
  }

  // The value on the rise, right up to the extremum: peak * (2q - q^2), q = x / slip.
  [[gnu::always_inline]] F Rise(F x) const {
    const F q = x * invSlip;
    return negPeak * q * (q - lanes::SplatOf<F>(2));
  }
  // The value at x = |slip| given its rise: the rise up to the extremum, then a smoothstep to the
  // asymptote, flat beyond.
  [[gnu::always_inline]] F Value(F x, F rise) const {
    const F p = (x - slip) * invSpan;
    const F fall = peak + range * (p * p * (lanes::SplatOf<F>(3) - lanes::SplatOf<F>(2) * p));
    return lanes::Select(x <= slip, rise, lanes::Select(x < asymSlip, fall, asym));
  }
  [[gnu::always_inline]] F Value(F x) const { return Value(x, Rise(x)); }
  // The force's share of the load at a value, negated (it opposes the slip): value x stiffness.
  [[gnu::always_inline]] F AgainstSlip(F value, F load) const { return value * (stiffAgainst * load); }

  // The coefficient's slope at x = |slip| as a share of its slope at zero, negated: x / slip - 1 on
  // the rise (the slope of 2q - q^2 is 2 - 2q), and zero past the extremum, where the spin takes
  // the tyre as no stiffer than flat (a falling curve taken as a negative stiffness would undo the
  // implicit spin's stability).
  [[gnu::always_inline]] F NegSlopeShare(F x) const {
    return lanes::Min(x * invSlip - lanes::SplatOf<F>(1), lanes::SplatOf<F>(0));
  }
  // The coefficient's slope at x = |slip| as the solver takes it.
  [[gnu::always_inline]] F Slope(F x) const { return -(slopeAtZero * NegSlopeShare(x)); }
};

// Combined slip: each direction's value over its peak, squared and added. Past 1 both forces are
// scaled back onto the ellipse by its root; only where both curves have a peak to share.
template <class F>
[[gnu::always_inline]] inline F EllipseMeasure(const TyreCurve<F>& x, F valueX, const TyreCurve<F>& y,
                                               F valueY) {
  const F ex = valueX * x.invPeak, ey = valueY * y.invPeak;
  return ex * ex + ey * ey;
}
template <class F>
[[gnu::always_inline]] inline lanes::MaskOf<F> EllipseApplies(const TyreCurve<F>& x, const TyreCurve<F>& y) {
  const F zero = lanes::SplatOf<F>(0);
  return (x.peak > zero) & (y.peak > zero);
}

struct WheelFrictionCurve {
  static constexpr const char* kTypeName = "WheelFrictionCurve";

  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  TyreCurve<float> Model() const {
    return TyreCurve<float>::From(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness);
  }
  // The curve's value at a slip magnitude (the stiffness is not applied), as the wheels use it.
  float Evaluate(float slip) const { return Model().Value(lanes::Abs(slip)); }

  static void Describe(TypeBuilder<WheelFrictionCurve>& t) {
    t.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
  }
};

}  // namespace engine
