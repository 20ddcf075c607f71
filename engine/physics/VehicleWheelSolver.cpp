#include "engine/physics/VehicleWheelSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/WheelLanes.h"

// Eight-lane values pass between the functions of this file only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace engine {
namespace {

using lanes::Select;

// The kernel below is written once for four lanes (one vehicle) and eight (two vehicles).
template <class F>
struct LaneSet;
template <>
struct LaneSet<lanes::F> {
  using M = lanes::M;
  static constexpr int kWidth = 4;
  [[gnu::always_inline]] static lanes::F Splat(float x) { return lanes::Splat(x); }
};
template <>
struct LaneSet<lanes::F8> {
  using M = lanes::M8;
  static constexpr int kWidth = 8;
  [[gnu::always_inline]] static lanes::F8 Splat(float x) { return lanes::F8{x, x, x, x, x, x, x, x}; }
};
template <class F>
[[gnu::always_inline]] inline F Splat(float x) {
  return LaneSet<F>::Splat(x);
}

constexpr float kSlipZero = 1e-5f;     // below this a slip reads as exactly zero: standing cars are calm
constexpr float kSpinAtRest = 1e-30f;  // rad/s
constexpr float kOutOfReach = 1e30f;   // m: the plane of a wheel without contact
constexpr size_t kMaxWheels = 16;      // anything past this is ignored rather than allocated for
constexpr int kMaxGroups = static_cast<int>(kMaxWheels) / lanes::kWidth;
constexpr int kHalf = lanes::kWidth;  // lanes per vehicle

// |atan(y / x)| for x > 0 to within 2e-6 rad with no library call: the sideways slip is taken for
// every wheel in every sub-step. An odd minimax polynomial on [0, 1], folded for larger ratios with
// the same single division.
template <class F>
[[gnu::always_inline]] inline F AtanRatioAbs(F y, F x) {
  using M = typename LaneSet<F>::M;
  const F absY = lanes::Abs(y);
  const M folded = absY > x;  // rare: slides past 45 degrees
  const bool anyFolded = lanes::Any(folded);
  const F a = anyFolded ? lanes::Min(absY, x) / lanes::Max(absY, x) : absY / x;
  const F u = a * a;
  const F u2 = u * u;
  const F u4 = u2 * u2;
  // (Written as products plus constants: the same bits, and the constants need no register.)
  const F p01 = u * Splat<F>(-0.33262347f) + Splat<F>(0.99997726f);
  const F p23 = u * Splat<F>(-0.11643287f) + Splat<F>(0.19354346f);
  const F p45 = u * Splat<F>(-0.0117212f) + Splat<F>(0.05265332f);
  F p = a * (p01 + u2 * p23 + u4 * p45);
  if (anyFolded) p = Select(folded, Splat<F>(1.57079633f) - p, p);
  return p;
}

// A curve's value at |slip|: extremum * (2q - q^2) up to the extremum, then a smoothstep to the
// asymptote, flat beyond.
template <class F>
struct CurveLanes {
  using M = typename LaneSet<F>::M;
  F peak, negPeak, invSlip, slip, asymSlip, invSpan, range, asym, invPeak;
  F stiffAgainst;  // minus the stiffness: the force opposes the slip

  [[gnu::always_inline]] F Rise(F x) const {
    const F q = x * invSlip;
    // peak * q * (2 - q), the same bits with no constant on the left of a subtraction.
    return negPeak * q * (q - Splat<F>(2));
  }
  [[gnu::always_inline]] F Past(F x, F rise) const {
    const F p = (x - slip) * invSpan;
    const F fall = peak + range * (p * p * (Splat<F>(3) - Splat<F>(2) * p));
    return Select(x <= slip, rise, Select(x < asymSlip, fall, asym));
  }
};

// Both curves of a tyre at once. Small slips are the common case: the rest of the curves only
// when a lane of either is past its peak.
template <class F>
[[gnu::always_inline]] inline void CurveValues(const CurveLanes<F>& cx, F x, const CurveLanes<F>& cy, F y,
                                               F& valueX, F& valueY) {
  valueX = cx.Rise(x);
  valueY = cy.Rise(y);
  if (lanes::All((x <= cx.slip) & (y <= cy.slip))) return;
  valueX = cx.Past(x, valueX);
  valueY = cy.Past(y, valueY);
}

template <class F>
struct Vec3Lanes {
  F x, y, z;
};

template <class F>
[[gnu::always_inline]] inline F Dot(const Vec3Lanes<F>& a, const Vec3Lanes<F>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class F>
[[gnu::always_inline]] inline Vec3Lanes<F> Cross(const Vec3Lanes<F>& a, const Vec3Lanes<F>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The body's inverse inertia, each entry broadcast over the lanes of its vehicle.
template <class F>
struct InertiaLanes {
  F m[9];  // row-major 3x3
  [[gnu::always_inline]] Vec3Lanes<F> Apply(const Vec3Lanes<F>& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
};

// The mass the body shows at a point along a direction (for velocity constraints at the contact).
template <class F>
[[gnu::always_inline]] inline F EffectiveMass(F inverseMass, const InertiaLanes<F>& inertia,
                                              const Vec3Lanes<F>& r, const Vec3Lanes<F>& dir) {
  const Vec3Lanes<F> rxd = Cross(r, dir);
  const F k = inverseMass + Dot(rxd, inertia.Apply(rxd));
  return lanes::Keep(k > Splat<F>(1e-9f), Splat<F>(1) / k);
}

// Spin under motor, brake and tyre torques; the wheel's own damping is taken implicitly, and so is
// the tyre torque's growth against the spin (tyre stiffness, N m s, linearised about the present
// spin), which keeps a light wheel on a loaded tyre stable however long the sub-step. The caller
// passes the reciprocal of the implicit factor, worked out while the tyre force is still pending.
// Torques come as the spin they add in one sub-step (torque times sub-step over inertia).
// A brake stops the spin but never reverses it, and holds a stopped wheel while it can.
template <class F>
[[gnu::always_inline]] inline F IntegrateSpin(F omega, F torque, F brake, F stiffnessStep, F invDamping,
                                              bool anyBrake) {
  using M = typename LaneSet<F>::M;
  const F carried = omega * (Splat<F>(1) + stiffnessStep);
  if (!anyBrake) {
    // The same as below with no brake on any lane: nothing to lock.
    const F next = (carried + torque) * invDamping;
    return lanes::Drop(lanes::Abs(next) < Splat<F>(kSpinAtRest), next);
  }
  const M braked = brake > Splat<F>(0);
  const M stopped = omega == Splat<F>(0);
  // A stopped wheel is braked against the torque, a turning one against its spin.
  // (A stopped wheel with no torque gets either sign: it locks below all the same.)
  const F against = lanes::TimesSignOf(brake, Select(stopped, torque, omega));
  const F next = (carried + (torque - lanes::Keep(braked, against))) * invDamping;
  const M locks = braked & Select(stopped, lanes::Abs(torque) <= brake, omega * next <= Splat<F>(0));
  // A spin too small to show is rest: a wheel long in the air would otherwise decay into denormals,
  // which are slow to compute with.
  return lanes::Drop(locks | (lanes::Abs(next) < Splat<F>(kSpinAtRest)), next);
}

// Wheels side by side: what stays the same through one physics step, the state the sub-steps
// carry, and what they report. Lanes without a wheel hold one that never touches and never spins.
// Forces are kept as the impulses they give in one sub-step.
template <class F>
struct Group {
  using M = typename LaneSet<F>::M;
  // Set-up of this step.
  Vec3Lanes<F> up, normal, f, s;
  Vec3Lanes<F> rTop;            // suspension top from the centre of mass
  Vec3Lanes<F> rBase;           // force point from the centre of mass, less the wheel's travel below the top
  Vec3Lanes<F> pointToContact;  // from the force point to where the tyre touches
  Vec3Lanes<F> groundVelocity;
  // How far the top comes towards the plane in a sub-step, along the suspension, per body velocity
  // and per body turning about the top (the contact normal over its share of the suspension axis).
  Vec3Lanes<F> normalStep, rTopCrossNStep;
  F groundAlongNStep;  // the same for the ground's own velocity
  F radius, travel, springStep, damperStep, weightLessRestStep, dampingBase;
  F motorSpin, brakeSpin;  // spin the motor and brake add in a sub-step, rad/s
  F radiusOverInertia;     // spin a tyre impulse takes off per unit
  F negStiffnessSpin;  // minus the tyre stiffness at zero slip per unit impulse and slip speed, over inertia
  CurveLanes<F> fx, fy;
  M contact, mayHold, ellipse;
  bool anyBrake, anyMayHold, anyEllipse;
  bool movingGround;  // a lane's ground moves (most stand on static ground)
  // Whether the tyres' impulses are summed for pushing the ground back: only a ground with mass is
  // pushed, and vehicles solved side by side (eight lanes) never stand on one.
  static constexpr bool kPushesGround = LaneSet<F>::kWidth == lanes::kWidth;

  // State carried through the sub-steps.
  F omega, holdTime;
  F dist;  // the top's distance from the plane along the suspension, less the wheel's radius
  Vec3Lanes<F> anchor;
  M holding;

  // Results: the last touching sub-step's values and the step's sums.
  F sigma, alpha, load, below;
  Vec3Lanes<F> groundImpulse;
  M grounded, touching;
};

// What one sub-step works out per lane before the constraints and the spin.
template <class F>
struct Scratch {
  using M = typename LaneSet<F>::M;
  Vec3Lanes<F> rn;  // the centre of mass from the force point
  F load, forceX, forceY, stiffnessStep, invDamping, sigma, alpha;
  F ellipse;  // where the forces stand on the friction ellipse (1 on it)
  M touching, hold, bottom, outside;
};

// The bodies the lanes push: the private copy of the velocity and what stays the same through the
// step, each component broadcast over the lanes of its vehicle. Besides, the velocities packed: one
// vehicle's in each four-lane half, the linear one in lanes 0-2 and the angular one in lanes 1-3
// (where the wheels' sums come out), with the inertia's columns to match.
template <class F>
struct BodyLanes {
  Vec3Lanes<F> v, av;
  Vec3Lanes<F> com, fall;
  F inverseMass;
  InertiaLanes<F> inertia;
  F packedV, packedAv, packedFall;
  F column[3];
};

// The velocity of the force point `rn` (from it to the centre of mass) over the ground's.
template <class F>
[[gnu::always_inline]] inline Vec3Lanes<F> PointVelocity(const Group<F>& g, const BodyLanes<F>& body,
                                                         const Vec3Lanes<F>& rn) {
  const Vec3Lanes<F> spin = Cross(rn, body.av);
  Vec3Lanes<F> pv{body.v.x + spin.x, body.v.y + spin.y, body.v.z + spin.z};
  if (g.movingGround) pv = {pv.x - g.groundVelocity.x, pv.y - g.groundVelocity.y, pv.z - g.groundVelocity.z};
  return pv;
}

// The forces every wheel of the group would make at the present velocity, slip friction only, as
// the impulses they give in one sub-step.
// `kMayHold` false builds it for groups where no wheel may hold (the hold masks are then zero).
template <class F, bool kMayHold = true>
[[gnu::always_inline]] inline void TyreForces(Group<F>& g, const BodyLanes<F>& body, const F& hv,
                                              Scratch<F>& out) {
  using M = typename LaneSet<F>::M;
  // Where the wheel meets the cached contact plane along the suspension axis (a lane without
  // contact has its plane too far to reach).
  const F dist = g.dist;
  const M touching = dist <= g.travel;
  const F below = lanes::Clamp(dist, Splat<F>(0), g.travel);
  const F compression = g.travel - below;
  g.below = below;
  g.touching = touching;
  g.grounded |= touching;

  // Forces act at forceAppPointDistance above the bottom of the wheel. The lever arm is taken
  // from the centre of mass, which moves with the body through the sub-steps.
  // (Taken from the force point to the centre: the same bits turned round, with the set-up on the
  // right of each subtraction.)
  const Vec3Lanes<F> rn{g.up.x * below - g.rBase.x, g.up.y * below - g.rBase.y, g.up.z * below - g.rBase.z};
  const Vec3Lanes<F> pv = PointVelocity(g, body, rn);
  // The suspension closes as fast as the wheel moves towards the ground: a rate taken from the
  // velocities, so a first touch or a long sub-step gives no spurious kick.
  const F closing = Dot(pv, g.normal);
  // Nothing pushes where the tyre does not touch, so every force below is zero there.
  const F load = lanes::Keep(
      touching,
      lanes::Max(Splat<F>(0), g.weightLessRestStep + g.springStep * compression - g.damperStep * closing));
  const F vx = Dot(pv, g.f);
  const F vy = Dot(pv, g.s);
  const F u = g.omega * g.radius;
  const F absVx = lanes::Abs(vx);
  const F denom = lanes::Max(lanes::Max(absVx, lanes::Abs(u)), Splat<F>(VehicleWheelSolver::kMinSlipSpeed));
  const F invDenom = Splat<F>(1) / denom;
  F sigma = (vx - u) * invDenom;
  const F rawAbsSigma = lanes::Abs(sigma);
  const M calmX = rawAbsSigma < Splat<F>(kSlipZero);
  sigma = lanes::Drop(calmX, sigma);
  const F absSigma = lanes::Drop(calmX, rawAbsSigma);
  const F rawAbsAlpha = AtanRatioAbs(vy, absVx + Splat<F>(1));
  const F absAlpha = lanes::Drop(rawAbsAlpha < Splat<F>(kSlipZero), rawAbsAlpha);
  // The sign of the sideways velocity is the sign of the angle.
  const F alpha = lanes::WithSignOf(absAlpha, vy);

  F valueX, valueY;
  CurveValues(g.fx, absSigma, g.fy, absAlpha, valueX, valueY);
  // Against the slip; a zero slip is a zero value on the curve, so nothing without slip.
  out.forceX = lanes::TimesSignOf(valueX * (g.fx.stiffAgainst * load), sigma);
  out.forceY = lanes::TimesSignOf(valueY * (g.fy.stiffAgainst * load), alpha);
  // Friction ellipse: both directions share one grip budget. Where a tyre is outside it, its forces
  // are scaled back with the other rare cases.
  if (g.anyEllipse) {
    const F ex = valueX * g.fx.invPeak, ey = valueY * g.fy.invPeak;
    out.ellipse = ex * ex + ey * ey;
    out.outside = g.ellipse & (out.ellipse > Splat<F>(1));
  } else {
    out.ellipse = Splat<F>(1);
    out.outside = M{};
  }

  // Standing still: slip friction cannot hold a car, a velocity constraint can. A braked wheel
  // holds; an unbraked one only while nothing drives the vehicle.
  M hold = M{};
  if (kMayHold && g.anyMayHold) {
    const F planeSpeed2 = vx * vx + vy * vy;
    const M slow =
        g.mayHold & (planeSpeed2 < Splat<F>(VehicleWheelSolver::kHoldSpeed * VehicleWheelSolver::kHoldSpeed));
    g.holdTime = lanes::Keep(touching & slow, g.holdTime + hv);
    hold = touching & (g.holdTime >= Splat<F>(VehicleWheelSolver::kHoldDelay));
  }  // else the hold time was cleared before the sub-steps

  // Slope of the forward curve where the tyre is now (zero past the extremum) on a rolling wheel,
  // and zero where the tyre does not touch (no load).
  const F q = absSigma * g.fx.invSlip;
  const F stiffnessStep =
      lanes::Drop(hold, g.negStiffnessSpin * lanes::Min(q - Splat<F>(1), Splat<F>(0)) * load * invDenom);
  out.stiffnessStep = stiffnessStep;
  out.invDamping = Splat<F>(1) / (g.dampingBase + stiffnessStep);
  out.rn = rn;
  out.load = load;
  out.sigma = sigma;
  out.alpha = alpha;
  out.touching = touching;
  out.hold = hold;
  // Bottomed out and still closing: stopped at once, or the car sinks through on landings.
  out.bottom = (dist <= Splat<F>(0)) & (closing < Splat<F>(0));
}

// How many lanes of each vehicle a mask has set, over all groups.
[[gnu::always_inline]] inline void CountPerVehicle(lanes::M m, int* counts) { counts[0] += lanes::Count(m); }
[[gnu::always_inline]] inline void CountPerVehicle(lanes::M8 m, int* counts) {
  counts[0] += lanes::Count(lanes::Low(m));
  counts[1] += lanes::Count(lanes::High(m));
}
// `top / count` of each vehicle over its lanes (zero for a vehicle with nothing counted).
[[gnu::always_inline]] inline float Share(float top, int count) {
  return count > 0 ? top / static_cast<float>(count) : 0.0f;
}
[[gnu::always_inline]] inline void ShareLanes(float top, const int* counts, lanes::F& out) {
  out = lanes::Splat(Share(top, counts[0]));
}
[[gnu::always_inline]] inline void ShareLanes(float top, const int* counts, lanes::F8& out) {
  out = lanes::Join(lanes::Splat(Share(top, counts[0])), lanes::Splat(Share(top, counts[1])));
}

// One sub-step's fall into the body's velocity, both forms: the body falls in the prediction as it
// will in the solver, and each sub-step starts fallen.
template <class F>
[[gnu::always_inline]] inline void Fall(BodyLanes<F>& body) {
  body.v = {body.v.x + body.fall.x, body.v.y + body.fall.y, body.v.z + body.fall.z};
  body.packedV = body.packedV + body.packedFall;
}

// One sub-step of the wheels of one body (its groups share the body's velocity), which has fallen
// for this sub-step already. `hv` is the sub-step in every lane, made once: a broadcast inside the
// loop can cost eight inserts.
template <class F, int kGroups, bool kMayHold = true>
[[gnu::always_inline]] inline void Substep(Group<F>* groups, BodyLanes<F>& body, Scratch<F>* scratch,
                                           const F& hv, float holdCorrection, F& linear, F& angular) {
  using M = typename LaneSet<F>::M;
  // Every wheel sees the same velocity; the impulses are summed and applied together.
  M special = M{}, constrained = M{};
  for (int gi = 0; gi < kGroups; ++gi) {
    TyreForces<F, kMayHold>(groups[gi], body, hv, scratch[gi]);
    constrained |= scratch[gi].hold | scratch[gi].bottom;
    special |= scratch[gi].outside;
  }
  special |= constrained;
  // Constraints acting together share the correction, so they never overshoot it.
  F holdScale = Splat<F>(0), bottomScale = Splat<F>(0);
  const bool anySpecial = lanes::Any(special);
  if (anySpecial && lanes::Any(constrained)) {
    int holds[2] = {0, 0}, bottoms[2] = {0, 0};
    for (int gi = 0; gi < kGroups; ++gi) {
      CountPerVehicle(scratch[gi].hold, holds);
      CountPerVehicle(scratch[gi].bottom, bottoms);
    }
    ShareLanes(1.0f, holds, holdScale);
    ShareLanes(1.0f, bottoms, bottomScale);
  }
  Vec3Lanes<F> impulse, torque;
  for (int gi = 0; gi < kGroups; ++gi) {
    Group<F>& g = groups[gi];
    Scratch<F>& sc = scratch[gi];
    F forceX = sc.forceX, forceY = sc.forceY;
    if (anySpecial && lanes::Any(sc.outside)) {
      const F root = lanes::Sqrt(sc.ellipse);
      forceX = Select(sc.outside, forceX / root, forceX);
      forceY = Select(sc.outside, forceY / root, forceY);
    }
    if (anySpecial && lanes::Any(sc.hold)) {
      // Pinned where it came to rest: the constraint also takes back what the car crept since.
      const Vec3Lanes<F> contact{body.com.x - sc.rn.x + g.pointToContact.x,
                                 body.com.y - sc.rn.y + g.pointToContact.y,
                                 body.com.z - sc.rn.z + g.pointToContact.z};
      const M starts = sc.hold & ~g.holding;
      g.anchor = {Select(starts, contact.x, g.anchor.x), Select(starts, contact.y, g.anchor.y),
                  Select(starts, contact.z, g.anchor.z)};
      const Vec3Lanes<F> error{contact.x - g.anchor.x, contact.y - g.anchor.y, contact.z - g.anchor.z};
      const F maxX = -(g.fx.peak * g.fx.stiffAgainst) * sc.load;
      const F maxY = -(g.fy.peak * g.fy.stiffAgainst) * sc.load;
      // (The rare cases work the point's velocity out again rather than keep it through every sub-step.)
      const Vec3Lanes<F> pv = PointVelocity(g, body, sc.rn);
      const F holdX = -(Dot(pv, g.f) + Dot(error, g.f) * Splat<F>(holdCorrection)) *
                      EffectiveMass(body.inverseMass, body.inertia, sc.rn, g.f) * holdScale;
      const F holdY = -(Dot(pv, g.s) + Dot(error, g.s) * Splat<F>(holdCorrection)) *
                      EffectiveMass(body.inverseMass, body.inertia, sc.rn, g.s) * holdScale;
      forceX = Select(sc.hold, lanes::Clamp(holdX, -maxX, maxX), forceX);
      forceY = Select(sc.hold, lanes::Clamp(holdY, -maxY, maxY), forceY);
      sc.sigma = lanes::Drop(sc.hold, sc.sigma);  // a held tyre does not slip
      sc.alpha = lanes::Drop(sc.hold, sc.alpha);
    }
    g.holding = sc.hold;

    // The tyre's torque acts on a rolling wheel; a wheel in the air has no tyre force and spins
    // freely, and a held one is stopped below whatever it is given.
    const F spinTorque = g.motorSpin - forceX * g.radiusOverInertia;
    const F omega =
        IntegrateSpin(g.omega, spinTorque, g.brakeSpin, sc.stiffnessStep, sc.invDamping, g.anyBrake);
    g.omega = lanes::Drop(sc.hold, omega);

    const F load = sc.load;
    Vec3Lanes<F> j{g.up.x * load + g.f.x * forceX + g.s.x * forceY,
                   g.up.y * load + g.f.y * forceX + g.s.y * forceY,
                   g.up.z * load + g.f.z * forceX + g.s.z * forceY};
    if (anySpecial && lanes::Any(sc.bottom)) {
      const F stop = lanes::Keep(
          sc.bottom, -Dot(PointVelocity(g, body, sc.rn), g.normal) *
                         EffectiveMass(body.inverseMass, body.inertia, sc.rn, g.normal) * bottomScale);
      j = {j.x + g.normal.x * stop, j.y + g.normal.y * stop, j.z + g.normal.z * stop};
    }
    const Vec3Lanes<F> t = Cross(j, sc.rn);
    if (gi == 0) {
      impulse = j;
      torque = t;
    } else {
      impulse = {impulse.x + j.x, impulse.y + j.y, impulse.z + j.z};
      torque = {torque.x + t.x, torque.y + t.y, torque.z + t.z};
    }
    if constexpr (Group<F>::kPushesGround)
      g.groundImpulse = {g.groundImpulse.x + j.x, g.groundImpulse.y + j.y, g.groundImpulse.z + j.z};
    g.sigma = Select(sc.touching, sc.sigma, g.sigma);
    g.alpha = Select(sc.touching, sc.alpha, g.alpha);
    g.load = Select(sc.touching, sc.load, g.load);
  }
  // Each vehicle's sums, packed: the impulse in lanes 0-2 of `total`, the torque in lanes 1-3 of
  // `turn`, each the lanes' pairs added and then the pairs.
  const F xy = lanes::PairSums(impulse.x, impulse.y), zx = lanes::PairSums(impulse.z, torque.x),
          yz = lanes::PairSums(torque.y, torque.z);
  const F total = lanes::PairSums(xy, zx), turn = lanes::PairSums(zx, yz);
  const F twist = body.column[0] * lanes::Broadcast<1>(turn) + body.column[1] * lanes::Broadcast<2>(turn) +
                  body.column[2] * lanes::Broadcast<3>(turn);
  const F packedV = body.packedV + total * body.inverseMass;
  body.packedAv = body.packedAv + twist;
  linear = linear + total;
  angular = angular + turn;
  const Vec3Lanes<F> v{lanes::Broadcast<0>(packedV), lanes::Broadcast<1>(packedV),
                       lanes::Broadcast<2>(packedV)};
  body.av = {lanes::Broadcast<1>(body.packedAv), lanes::Broadcast<2>(body.packedAv),
             lanes::Broadcast<3>(body.packedAv)};
  for (int gi = 0; gi < kGroups; ++gi) {
    Group<F>& g = groups[gi];
    // How far the top moved towards the plane in this sub-step.
    F drift = Dot(v, g.normalStep) + Dot(body.av, g.rTopCrossNStep);
    if (g.movingGround) drift = drift - g.groundAlongNStep;
    g.dist += drift;
  }
  body.v = v;
  body.packedV = packedV;
  Fall(body);
}

// With no lane that may hold, the hold timers stay at zero through the step: cleared here once, and
// left alone by the sub-steps.
template <class F>
[[gnu::always_inline]] inline void ClearUnusedHoldTime(Group<F>& g) {
  if (!g.anyMayHold) g.holdTime = Splat<F>(0);
}

// Whether a body's wheels all hang in the air; then they only spin, push nothing, and are done.
template <class F, int kGroups>
[[gnu::always_inline]] inline bool SpinInTheAir(Group<F>* groups, int substeps) {
  using M = typename LaneSet<F>::M;
  M anyContact = groups[0].contact;
  for (int gi = 1; gi < kGroups; ++gi) anyContact |= groups[gi].contact;
  if (lanes::Any(anyContact)) return false;
  for (int gi = 0; gi < kGroups; ++gi) {
    Group<F>& g = groups[gi];
    const F invDamping = Splat<F>(1) / g.dampingBase;
    for (int step = 0; step < substeps; ++step)
      g.omega = IntegrateSpin(g.omega, g.motorSpin, g.brakeSpin, Splat<F>(0), invDamping, g.anyBrake);
    g.holdTime = Splat<F>(0);
    g.holding = M{};
  }
  return true;
}

// The sub-steps of one body whose wheels are not all in the air. The sums come out packed.
template <class F, int kGroups>
[[gnu::always_inline]] inline void SubstepLoop(Group<F>* groups, const BodyLanes<F>& body, float h, float dt,
                                               int substeps, F& linear, F& angular) {
  const float holdCorrection = VehicleWheelSolver::kHoldStiffness / dt;
  for (int gi = 0; gi < kGroups; ++gi) ClearUnusedHoldTime(groups[gi]);
  // The body and the sums are local: then the compiler knows the wheels' writes cannot change them
  // and theirs cannot change the wheels' set-up, which it would otherwise copy aside in every sub-step.
  BodyLanes<F> b = body;
  Fall(b);
  F lin = Splat<F>(0), ang = Splat<F>(0);
  Scratch<F> scratch[kGroups];
  const F hv = Splat<F>(h);
  for (int step = 0; step < substeps; ++step)
    Substep<F, kGroups>(groups, b, scratch, hv, holdCorrection, lin, ang);
  linear = lin;
  angular = ang;
}

template <class F, int kGroups>
[[gnu::always_inline]] inline void Integrate(Group<F>* groups, const BodyLanes<F>& body, float h, float dt,
                                             int substeps, F& linear, F& angular) {
  linear = angular = Splat<F>(0);
  if (!SpinInTheAir<F, kGroups>(groups, substeps))
    SubstepLoop<F, kGroups>(groups, body, h, dt, substeps, linear, angular);
}

// Two bodies at once, each with its own group: their sub-steps interleave, so the processor works
// on one while the other waits for a result.
template <class F>
[[gnu::always_inline]] inline void IntegrateTwo(Group<F>* groups, const BodyLanes<F>* bodies, float h,
                                                float dt, int substeps, F* linear, F* angular) {
  const bool airA = SpinInTheAir<F, 1>(&groups[0], substeps);
  const bool airB = SpinInTheAir<F, 1>(&groups[1], substeps);
  if (airA || airB) {
    // Each on its own: the loop below is for two bodies on the ground.
    for (int k = 0; k < 2; ++k) {
      linear[k] = angular[k] = Splat<F>(0);
      if (!(k == 0 ? airA : airB))
        SubstepLoop<F, 1>(&groups[k], bodies[k], h, dt, substeps, linear[k], angular[k]);
    }
    return;
  }
  const float holdCorrection = VehicleWheelSolver::kHoldStiffness / dt;
  for (int k = 0; k < 2; ++k) ClearUnusedHoldTime(groups[k]);
  BodyLanes<F> bodyA = bodies[0], bodyB = bodies[1];
  Fall(bodyA);
  Fall(bodyB);
  F linA = Splat<F>(0), angA = Splat<F>(0), linB = Splat<F>(0), angB = Splat<F>(0);
  Scratch<F> scratchA[1], scratchB[1];
  const F hv = Splat<F>(h);
  // Moving vehicles, whose wheels cannot hold, have a loop of their own without the holds.
  if (groups[0].anyMayHold || groups[1].anyMayHold) {
    for (int step = 0; step < substeps; ++step) {
      Substep<F, 1, true>(&groups[0], bodyA, scratchA, hv, holdCorrection, linA, angA);
      Substep<F, 1, true>(&groups[1], bodyB, scratchB, hv, holdCorrection, linB, angB);
    }
  } else {
    for (int step = 0; step < substeps; ++step) {
      Substep<F, 1, false>(&groups[0], bodyA, scratchA, hv, holdCorrection, linA, angA);
      Substep<F, 1, false>(&groups[1], bodyB, scratchB, hv, holdCorrection, linB, angB);
    }
  }
  linear[0] = linA;
  angular[0] = angA;
  linear[1] = linB;
  angular[1] = angB;
}

// The sub-step loops, built once more for processors with AVX2 and picked when the program loads:
// the three-operand forms, blends and eight-lane registers take far fewer instructions. No fused
// multiply-add is used, so both builds give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define ZAVRIN_WHEEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZAVRIN_WHEEL_CLONES
#endif

ZAVRIN_WHEEL_CLONES
void RunSubsteps(Group<lanes::F>* groups, int groupCount, BodyLanes<lanes::F>& body, float h, float dt,
                 int substeps, lanes::F& linear, lanes::F& angular) {
  switch (groupCount) {
    case 1:
      Integrate<lanes::F, 1>(groups, body, h, dt, substeps, linear, angular);
      break;
    case 2:
      Integrate<lanes::F, 2>(groups, body, h, dt, substeps, linear, angular);
      break;
    case 3:
      Integrate<lanes::F, 3>(groups, body, h, dt, substeps, linear, angular);
      break;
    default:
      Integrate<lanes::F, 4>(groups, body, h, dt, substeps, linear, angular);
      break;
  }
}

ZAVRIN_WHEEL_CLONES
void RunTwoPairSubsteps(Group<lanes::F8>* groups, BodyLanes<lanes::F8>* bodies, float h, float dt,
                        int substeps, lanes::F8* linear, lanes::F8* angular) {
  IntegrateTwo(groups, bodies, h, dt, substeps, linear, angular);
}

ZAVRIN_WHEEL_CLONES
void RunPairSubsteps(Group<lanes::F8>& group, BodyLanes<lanes::F8>& body, float h, float dt, int substeps,
                     lanes::F8& linear, lanes::F8& angular) {
  Integrate<lanes::F8, 1>(&group, body, h, dt, substeps, linear, angular);
}

template <class F>
void SetLane(Vec3Lanes<F>& v, int i, const Vector3& value) {
  v.x[i] = value.x;
  v.y[i] = value.y;
  v.z[i] = value.z;
}

template <class F>
Vector3 GetLane(const Vec3Lanes<F>& v, int i) {
  return {v.x[i], v.y[i], v.z[i]};
}

// The body of one vehicle into lanes [first, first + kHalf).
template <class F>
void SetBody(BodyLanes<F>& b, int first, const WheelSolverBody& body, float h) {
  const Vector3 fall = body.gravity * h;
  for (int l = first; l < first + kHalf; ++l) {
    b.packedV[l] = b.packedAv[l] = b.packedFall[l] = 0;  // the packed lanes left over stay calm
    for (F& c : b.column) c[l] = 0;
    SetLane(b.v, l, body.linearVelocity);
    SetLane(b.av, l, body.angularVelocity);
    SetLane(b.com, l, body.centerOfMass);
    SetLane(b.fall, l, fall);
    b.inverseMass[l] = body.inverseMass;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b.inertia.m[r * 3 + c][l] = body.inverseInertiaWorld.m[c * 4 + r];
  }
  for (int k = 0; k < 3; ++k) {
    b.packedV[first + k] = body.linearVelocity[k];
    b.packedFall[first + k] = fall[k];
    b.packedAv[first + 1 + k] = body.angularVelocity[k];
    for (int c = 0; c < 3; ++c) b.column[c][first + 1 + k] = body.inverseInertiaWorld.m[c * 4 + k];
  }
}

// A vehicle's sums out of the packed lanes from `first` on.
template <class F>
WheelSolverResult PackedResult(const F& linear, const F& angular, int first) {
  return {{linear[first], linear[first + 1], linear[first + 2]},
          {angular[first + 1], angular[first + 2], angular[first + 3]}};
}

// Whether anything drives the vehicle: then only braked wheels may hold it.
bool Driven(std::span<WheelSolverWheel* const> wheels, size_t count) {
  bool driven = false;
  for (size_t i = 0; i < count; ++i) driven = driven || std::fabs(wheels[i]->motorTorque) > 1e-3f;
  return driven;
}

// Four floats into lanes [first, first + 4) of a group's field.
inline void Put(lanes::F& to, int, const lanes::F& v) { to = v; }
inline void Put(lanes::F8& to, int first, const lanes::F& v) {
  std::memcpy(reinterpret_cast<float*>(&to) + first, &v, sizeof v);
}
inline void Put(lanes::M& to, int, const lanes::M& v) { to = v; }
inline void Put(lanes::M8& to, int first, const lanes::M& v) {
  std::memcpy(reinterpret_cast<int32_t*>(&to) + first, &v, sizeof v);
}
template <class F>
void Put(Vec3Lanes<F>& to, int first, const Vec3Lanes<lanes::F>& v) {
  Put(to.x, first, v.x);
  Put(to.y, first, v.y);
  Put(to.z, first, v.z);
}

// Where a vehicle has fewer than four wheels the lanes left over take this one: it never touches,
// never spins and may not hold.
const WheelSolverWheel& NoWheel() {
  static const WheelSolverWheel none = [] {
    WheelSolverWheel w;
    w.radius = w.mass = w.suspensionDistance = w.spring = w.damper = w.targetPosition = 0;
    w.forwardFriction = w.sidewaysFriction = WheelFrictionCurve{0, 0, 0, 0, 0};
    w.contactNormal = w.up = w.forward = Vector3::Zero();
    return w;
  }();
  return none;
}

// A vehicle's friction curves into lanes, four wheels at a time.
template <class F>
void SetCurves(CurveLanes<F>& c, int first, const WheelFrictionCurve* const* curve) {
  using lanes::Max;
  auto gather = [curve](float WheelFrictionCurve::*field) {
    return lanes::F{curve[0]->*field, curve[1]->*field, curve[2]->*field, curve[3]->*field};
  };
  const lanes::F slip = gather(&WheelFrictionCurve::extremumSlip),
                 peak = gather(&WheelFrictionCurve::extremumValue);
  const lanes::F asymptote = gather(&WheelFrictionCurve::asymptoteValue);
  const lanes::F asymSlip = Max(gather(&WheelFrictionCurve::asymptoteSlip), slip);
  const lanes::F one = lanes::Splat(1), zero = lanes::Splat(0), small = lanes::Splat(1e-4f);
  Put(c.peak, first, peak);
  Put(c.negPeak, first, -peak);
  Put(c.invSlip, first, one / Max(slip, small));
  Put(c.slip, first, slip);
  Put(c.asymSlip, first, asymSlip);
  Put(c.invSpan, first, one / Max(asymSlip - slip, small));
  Put(c.range, first, asymptote - peak);
  Put(c.asym, first, asymptote);
  Put(c.stiffAgainst, first, -gather(&WheelFrictionCurve::stiffness));
  Put(c.invPeak, first, lanes::Keep(peak > zero, one / peak));
}

// One vehicle's wheels (at most four) into lanes [first, first + 4) of a group, all four at once.
template <class F>
void SetWheels(Group<F>& g, int first, std::span<WheelSolverWheel* const> wheels, const WheelSolverBody& body,
               float h, float dt, bool driven) {
  using lanes::Select;
  using V = Vec3Lanes<lanes::F>;
  const WheelSolverWheel* w[4];
  for (size_t i = 0; i < 4; ++i) w[i] = i < wheels.size() ? wheels[i] : &NoWheel();
  auto gather = [&w](float WheelSolverWheel::*field) {
    return lanes::F{w[0]->*field, w[1]->*field, w[2]->*field, w[3]->*field};
  };
  auto gather3 = [&w](Vector3 WheelSolverWheel::*field) {
    return V{lanes::F{(w[0]->*field).x, (w[1]->*field).x, (w[2]->*field).x, (w[3]->*field).x},
             lanes::F{(w[0]->*field).y, (w[1]->*field).y, (w[2]->*field).y, (w[3]->*field).y},
             lanes::F{(w[0]->*field).z, (w[1]->*field).z, (w[2]->*field).z, (w[3]->*field).z}};
  };
  auto flag = [&w](auto test) {
    return lanes::M{test(*w[0]) ? -1 : 0, test(*w[1]) ? -1 : 0, test(*w[2]) ? -1 : 0, test(*w[3]) ? -1 : 0};
  };
  auto scale = [](const V& v, lanes::F s) { return V{v.x * s, v.y * s, v.z * s}; };
  auto minus = [](const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto plus = [](const V& a, const V& b) { return V{a.x + b.x, a.y + b.y, a.z + b.z}; };
  auto pick = [](lanes::M m, const V& a, const V& b) {
    return V{Select(m, a.x, b.x), Select(m, a.y, b.y), Select(m, a.z, b.z)};
  };
  const lanes::F zero = lanes::Splat(0), one = lanes::Splat(1), hv = lanes::Splat(h);
  const lanes::M present{wheels.size() > 0 ? -1 : 0, wheels.size() > 1 ? -1 : 0, wheels.size() > 2 ? -1 : 0,
                         wheels.size() > 3 ? -1 : 0};

  const V up = gather3(&WheelSolverWheel::up), n = gather3(&WheelSolverWheel::contactNormal);
  const V top = gather3(&WheelSolverWheel::top), forward = gather3(&WheelSolverWheel::forward);
  const V groundVelocity = gather3(&WheelSolverWheel::groundVelocity);
  const lanes::F radius = gather(&WheelSolverWheel::radius),
                 travel = gather(&WheelSolverWheel::suspensionDistance);
  const lanes::F spring = gather(&WheelSolverWheel::spring), mass = gather(&WheelSolverWheel::mass);
  const lanes::F lift = gather(&WheelSolverWheel::forceAppPointDistance) - radius;
  const lanes::F motor = gather(&WheelSolverWheel::motorTorque),
                 brake = gather(&WheelSolverWheel::brakeTorque);

  const lanes::F normalUp = Dot(n, up);
  // A wall is not something to stand on.
  const lanes::M contact =
      flag([](const WheelSolverWheel& x) { return x.hasContact; }) & (normalUp > lanes::Splat(0.1f));
  const V com{lanes::Splat(body.centerOfMass.x), lanes::Splat(body.centerOfMass.y),
              lanes::Splat(body.centerOfMass.z)};
  const V rTop = minus(top, com);
  const V inPlane = minus(forward, scale(n, Dot(forward, n)));
  const lanes::F length = lanes::Sqrt(Dot(inPlane, inPlane));
  const V unit{lanes::Keep(length > lanes::Splat(1e-5f), inPlane.x / length),
               lanes::Keep(length > lanes::Splat(1e-5f), inPlane.y / length),
               lanes::Keep(length > lanes::Splat(1e-5f), inPlane.z / length)};
  const V f = pick(contact, unit, forward);
  const V s = Cross(pick(contact, n, up), f);
  const lanes::F inertia = lanes::Max(lanes::Splat(0.5f) * mass * radius * radius, lanes::Splat(1e-4f));
  const lanes::F hOverInertia = hv / inertia;
  // Along the suspension the plane is 1 / normalUp farther than along its normal. Without contact
  // the plane is put out of reach and stays there.
  const lanes::F invNormalUp = lanes::Keep(contact, one / normalUp);
  const lanes::F alongStep = hv * invNormalUp;
  Put(g.up, first, up);
  Put(g.normal, first, n);
  Put(g.f, first, f);
  Put(g.s, first, s);
  Put(g.rTop, first, rTop);
  Put(g.rBase, first, plus(rTop, scale(up, lift)));
  Put(g.pointToContact, first, minus(scale(up, -lift), scale(n, radius)));
  Put(g.normalStep, first, scale(n, alongStep));
  Put(g.rTopCrossNStep, first, scale(Cross(rTop, n), alongStep));
  Put(g.groundVelocity, first, groundVelocity);
  Put(g.groundAlongNStep, first, Dot(groundVelocity, n) * alongStep);
  const lanes::F plane =
      (Dot(n, minus(top, gather3(&WheelSolverWheel::contactPoint))) - radius) * invNormalUp;
  Put(g.dist, first, Select(contact, plane, lanes::Splat(kOutOfReach)));
  Put(g.radius, first, radius);
  Put(g.travel, first, travel);
  Put(g.springStep, first, spring * hv);
  Put(g.damperStep, first, lanes::Keep(contact, gather(&WheelSolverWheel::damper) * invNormalUp * hv));
  const lanes::F weight = gather(&WheelSolverWheel::sprungMass) * lanes::Splat(body.gravity.Magnitude()) *
                          Select(contact, normalUp, one);
  Put(g.weightLessRestStep, first,
      (weight - spring * gather(&WheelSolverWheel::targetPosition) * travel) * hv);
  Put(g.dampingBase, first, one + lanes::Splat(VehicleWheelSolver::kWheelDamping) * hOverInertia);
  Put(g.motorSpin, first, motor * hOverInertia);
  Put(g.brakeSpin, first, brake * hOverInertia);
  Put(g.radiusOverInertia, first, radius / inertia);
  const WheelFrictionCurve* forwardCurves[4] = {&w[0]->forwardFriction, &w[1]->forwardFriction,
                                                &w[2]->forwardFriction, &w[3]->forwardFriction};
  const WheelFrictionCurve* sideCurves[4] = {&w[0]->sidewaysFriction, &w[1]->sidewaysFriction,
                                             &w[2]->sidewaysFriction, &w[3]->sidewaysFriction};
  SetCurves(g.fx, first, forwardCurves);
  SetCurves(g.fy, first, sideCurves);
  const lanes::F peakX = lanes::F{forwardCurves[0]->extremumValue, forwardCurves[1]->extremumValue,
                                  forwardCurves[2]->extremumValue, forwardCurves[3]->extremumValue};
  const lanes::F slipX = lanes::F{forwardCurves[0]->extremumSlip, forwardCurves[1]->extremumSlip,
                                  forwardCurves[2]->extremumSlip, forwardCurves[3]->extremumSlip};
  const lanes::F stiffX = lanes::F{forwardCurves[0]->stiffness, forwardCurves[1]->stiffness,
                                   forwardCurves[2]->stiffness, forwardCurves[3]->stiffness};
  const lanes::F invSlipX = one / lanes::Max(slipX, lanes::Splat(1e-4f));
  Put(g.negStiffnessSpin, first, lanes::Splat(-2) * peakX * stiffX * invSlipX * radius * radius / inertia);
  const lanes::M braked = brake > zero;
  const lanes::M mayHold = present & (braked | (driven ? lanes::M{} : ~lanes::M{}));
  const lanes::F peakY = lanes::F{sideCurves[0]->extremumValue, sideCurves[1]->extremumValue,
                                  sideCurves[2]->extremumValue, sideCurves[3]->extremumValue};
  const lanes::M ellipse = (peakX > zero) & (peakY > zero);
  Put(g.contact, first, contact);
  Put(g.mayHold, first, mayHold);
  Put(g.ellipse, first, ellipse);
  g.anyBrake = g.anyBrake || lanes::Any(braked);
  g.anyMayHold = g.anyMayHold || lanes::Any(mayHold);
  g.anyEllipse = g.anyEllipse || lanes::Any(ellipse);
  g.movingGround = g.movingGround || lanes::Any((groundVelocity.x != zero) | (groundVelocity.y != zero) |
                                                (groundVelocity.z != zero));
  Put(g.omega, first, gather(&WheelSolverWheel::omega));
  Put(g.holdTime, first, gather(&WheelSolverWheel::holdTime));
  Put(g.holding, first, flag([](const WheelSolverWheel& x) { return x.holding; }));
  // A held tyre is pinned to the ground, which may have moved on since the last step.
  const V anchor = gather3(&WheelSolverWheel::holdAnchor);
  Put(g.anchor, first, plus(anchor, scale(groundVelocity, lanes::Splat(dt))));
}

// Lane `l`'s results and state back into its wheel.
template <class F>
void GetWheel(const Group<F>& g, int l, WheelSolverWheel& w, const WheelSolverBody& body, float h, float dt) {
  w.grounded = g.grounded[l] != 0;
  w.forwardSlip = g.sigma[l];
  w.sidewaysSlip = g.alpha[l];
  w.suspensionForce = g.load[l] / h;
  w.groundImpulse = GetLane(g.groundImpulse, l);
  w.forwardDir = GetLane(g.f, l);
  w.sidewaysDir = GetLane(g.s, l);
  w.compression = g.touching[l] != 0 ? g.travel[l] - g.below[l] : 0.0f;
  w.omega = g.omega[l];
  w.holdTime = g.holdTime[l];
  w.holding = g.holding[l] != 0;
  w.holdAnchor = GetLane(g.anchor, l);
  if (g.touching[l] != 0)
    w.hitPoint = body.centerOfMass + GetLane(g.rTop, l) - w.up * g.below[l] - w.contactNormal * w.radius;
  w.spinAngle = std::fmod(w.spinAngle + w.omega * dt * 57.29578f, 360.0f);
}

// A group about to be filled (every lane of it): its sums and results start from nothing.
template <class F>
void ClearResults(Group<F>& g) {
  g.anyBrake = g.anyMayHold = g.anyEllipse = g.movingGround = false;
  g.sigma = g.alpha = g.load = g.below = Splat<F>(0);
  g.groundImpulse = {Splat<F>(0), Splat<F>(0), Splat<F>(0)};
  g.grounded = g.touching = typename Group<F>::M{};
}

}  // namespace

WheelSolverResult VehicleWheelSolver::Solve(WheelSolverBody body, std::span<WheelSolverWheel* const> wheels,
                                            float dt, int substeps) {
  WheelSolverResult result{Vector3::Zero(), Vector3::Zero()};
  if (wheels.empty() || !(dt > 0)) return result;
  substeps = std::clamp(substeps, 1, 1000);
  const float h = dt / static_cast<float>(substeps);
  const size_t count = std::min(wheels.size(), kMaxWheels);
  const int groupCount = static_cast<int>((count + lanes::kWidth - 1) / lanes::kWidth);
  const bool driven = Driven(wheels, count);

  // Only the groups in use are cleared: a group is a few kilobytes.
  Group<lanes::F> groups[kMaxGroups];
  for (int gi = 0; gi < groupCount; ++gi) {
    const size_t from = static_cast<size_t>(gi) * lanes::kWidth;
    ClearResults(groups[gi]);
    SetWheels(groups[gi], 0, wheels.subspan(from, std::min<size_t>(lanes::kWidth, count - from)), body, h, dt,
              driven);
  }

  BodyLanes<lanes::F> lanesBody;
  SetBody(lanesBody, 0, body, h);
  lanes::F linear, angular;
  RunSubsteps(groups, groupCount, lanesBody, h, dt, substeps, linear, angular);
  // The wheels pushed the body through its velocities by exactly these sums.
  result = PackedResult(linear, angular, 0);

  for (size_t i = 0; i < count; ++i)
    GetWheel(groups[i / lanes::kWidth], static_cast<int>(i % lanes::kWidth), *wheels[i], body, h, dt);
  return result;
}

bool VehicleWheelSolver::PairsPay() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
#else
  return false;
#endif
}

namespace {

// Two vehicles into the halves of an eight-lane group and body.
void SetPair(Group<lanes::F8>& group, BodyLanes<lanes::F8>& lanesBody, const WheelSolverBody& bodyA,
             std::span<WheelSolverWheel* const> wheelsA, const WheelSolverBody& bodyB,
             std::span<WheelSolverWheel* const> wheelsB, float h, float dt) {
  const bool drivenA = Driven(wheelsA, wheelsA.size()), drivenB = Driven(wheelsB, wheelsB.size());
  ClearResults(group);
  SetWheels(group, 0, wheelsA, bodyA, h, dt, drivenA);
  SetWheels(group, kHalf, wheelsB, bodyB, h, dt, drivenB);
  SetBody(lanesBody, 0, bodyA, h);
  SetBody(lanesBody, kHalf, bodyB, h);
}

void GetPair(const Group<lanes::F8>& group, const lanes::F8& linear, const lanes::F8& angular,
             const WheelSolverBody& bodyA, std::span<WheelSolverWheel* const> wheelsA,
             const WheelSolverBody& bodyB, std::span<WheelSolverWheel* const> wheelsB, float h, float dt,
             WheelSolverResult& resultA, WheelSolverResult& resultB) {
  resultA = PackedResult(linear, angular, 0);
  resultB = PackedResult(linear, angular, kHalf);
  for (size_t i = 0; i < wheelsA.size(); ++i) GetWheel(group, static_cast<int>(i), *wheelsA[i], bodyA, h, dt);
  for (size_t i = 0; i < wheelsB.size(); ++i)
    GetWheel(group, kHalf + static_cast<int>(i), *wheelsB[i], bodyB, h, dt);
}

bool Pairable(std::span<WheelSolverWheel* const> wheels) {
  return !wheels.empty() && wheels.size() <= VehicleWheelSolver::kMaxPairWheels;
}

}  // namespace

void VehicleWheelSolver::SolvePair(const WheelSolverBody& bodyA, std::span<WheelSolverWheel* const> wheelsA,
                                   const WheelSolverBody& bodyB, std::span<WheelSolverWheel* const> wheelsB,
                                   float dt, int substeps, WheelSolverResult& resultA,
                                   WheelSolverResult& resultB) {
  if (!Pairable(wheelsA) || !Pairable(wheelsB) || !(dt > 0)) {
    resultA = Solve(bodyA, wheelsA, dt, substeps);
    resultB = Solve(bodyB, wheelsB, dt, substeps);
    return;
  }
  substeps = std::clamp(substeps, 1, 1000);
  const float h = dt / static_cast<float>(substeps);
  Group<lanes::F8> group;
  BodyLanes<lanes::F8> lanesBody;
  SetPair(group, lanesBody, bodyA, wheelsA, bodyB, wheelsB, h, dt);
  lanes::F8 linear, angular;
  RunPairSubsteps(group, lanesBody, h, dt, substeps, linear, angular);
  GetPair(group, linear, angular, bodyA, wheelsA, bodyB, wheelsB, h, dt, resultA, resultB);
}

void VehicleWheelSolver::SolveFour(const WheelSolverBody* const bodies[4],
                                   const std::span<WheelSolverWheel* const> wheels[4], float dt, int substeps,
                                   WheelSolverResult results[4]) {
  for (int k = 0; k < 4; ++k) {
    if (!Pairable(wheels[k]) || !(dt > 0)) {
      SolvePair(*bodies[0], wheels[0], *bodies[1], wheels[1], dt, substeps, results[0], results[1]);
      SolvePair(*bodies[2], wheels[2], *bodies[3], wheels[3], dt, substeps, results[2], results[3]);
      return;
    }
  }
  substeps = std::clamp(substeps, 1, 1000);
  const float h = dt / static_cast<float>(substeps);
  Group<lanes::F8> groups[2];
  BodyLanes<lanes::F8> lanesBodies[2];
  for (int p = 0; p < 2; ++p)
    SetPair(groups[p], lanesBodies[p], *bodies[2 * p], wheels[2 * p], *bodies[2 * p + 1], wheels[2 * p + 1],
            h, dt);
  lanes::F8 linear[2], angular[2];
  RunTwoPairSubsteps(groups, lanesBodies, h, dt, substeps, linear, angular);
  for (int p = 0; p < 2; ++p)
    GetPair(groups[p], linear[p], angular[p], *bodies[2 * p], wheels[2 * p], *bodies[2 * p + 1],
            wheels[2 * p + 1], h, dt, results[2 * p], results[2 * p + 1]);
}

}  // namespace engine
