#pragma once
// The wheel solver's sub-steps, written once for any width: one wheel per float (the readable
// reference, VehicleWheelSolver::SolveReference), four lanes (one vehicle) and eight (two side by
// side). Each lane gets the same bits at every width. Why it is shaped as it is for the compiler:
// docs/physics.md, "Performance". Only VehicleWheelSolver.cpp includes this.
#include <type_traits>

#include "engine/physics/VehicleWheelSolver.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelLanes.h"

// Eight-lane values pass between the wheel solver's own functions only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace engine::wheel_solver {

using lanes::Select;

template <class F>
[[gnu::always_inline]] inline F Splat(float x) {
  return lanes::SplatOf<F>(x);
}
// Lanes per vehicle: a width-1 vehicle is one wheel per value, its lanes laid out as four wide.
constexpr int kHalf = lanes::kWidth;
template <class F>
constexpr bool kScalar = std::is_same_v<F, float>;

constexpr float kSlipZero = 1e-5f;     // below this a slip reads as exactly zero: standing cars are calm
constexpr float kSpinAtRest = 1e-30f;  // rad/s
constexpr float kOutOfReach = 1e30f;   // m: the plane of a wheel without contact

// |atan(y / x)| for x > 0 to within 2e-6 rad with no library call: the sideways slip is taken for
// every wheel in every sub-step. An odd minimax polynomial on [0, 1], folded for larger ratios with
// the same single division.
template <class F>
[[gnu::always_inline]] inline F AtanRatioAbs(F y, F x) {
  using M = lanes::MaskOf<F>;
  const F absY = lanes::Abs(y);
  const M folded = absY > x;  // rare: slides past 45 degrees
  const bool anyFolded = lanes::Any(folded);
  const F a = anyFolded ? lanes::Min(absY, x) / lanes::Max(absY, x) : absY / x;
  const F u = a * a;
  const F u2 = u * u;
  const F u4 = u2 * u2;
  const F p01 = u * Splat<F>(-0.33262347f) + Splat<F>(0.99997726f);
  const F p23 = u * Splat<F>(-0.11643287f) + Splat<F>(0.19354346f);
  const F p45 = u * Splat<F>(-0.0117212f) + Splat<F>(0.05265332f);
  F p = a * (p01 + u2 * p23 + u4 * p45);
  if (anyFolded) p = Select(folded, Splat<F>(1.57079633f) - p, p);
  return p;
}

// Both curves of a tyre at once. Small slips are the common case: the rest of the curves only
// when a lane of either is past its peak.
template <class F>
[[gnu::always_inline]] inline void CurveValues(const TyreCurve<F>& cx, F x, const TyreCurve<F>& cy, F y,
                                               F& valueX, F& valueY) {
  valueX = cx.Rise(x);
  valueY = cy.Rise(y);
  if (lanes::All((x <= cx.slip) & (y <= cy.slip))) return;
  valueX = cx.Value(x, valueX);
  valueY = cy.Value(y, valueY);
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
  using M = lanes::MaskOf<F>;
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
  using M = lanes::MaskOf<F>;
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
  TyreCurve<F> fx, fy;
  M contact, mayHold, ellipse;
  bool anyBrake, anyMayHold, anyEllipse;
  bool movingGround;  // a lane's ground moves (most stand on static ground)
  // Whether the tyres' impulses are summed for pushing the ground back: only a ground with mass is
  // pushed, and vehicles solved side by side (eight lanes) never stand on one.
  static constexpr bool kPushesGround = lanes::Width<F>::kLanes <= lanes::kWidth;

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
  using M = lanes::MaskOf<F>;
  Vec3Lanes<F> rn;  // the centre of mass from the force point
  F load, forceX, forceY, stiffnessStep, invDamping, sigma, alpha;
  F ellipse;  // where the forces stand on the friction ellipse (1 on it)
  M touching, hold, bottom, outside;
};

// The bodies the lanes push: the private copy of the velocity and what stays the same through the
// step, each component broadcast over the lanes of its vehicle. Besides, for four and eight lanes,
// the velocities packed: one vehicle's in each four-lane half, the linear one in lanes 0-2 and the
// angular one in lanes 1-3 (where the wheels' sums come out), with the inertia's columns to match.
template <class F>
struct BodyLanes {
  Vec3Lanes<F> v, av;
  Vec3Lanes<F> com, fall;
  F inverseMass;
  InertiaLanes<F> inertia;
  F packedV, packedAv, packedFall;
  F column[3];
};

// A vehicle's impulse and torque summed over the step: packed lanes, or plain vectors at width 1.
template <class F>
struct StepSums {
  F linear, angular;
};
template <>
struct StepSums<float> {
  Vec3Lanes<float> linear, angular;
};
template <class F>
[[gnu::always_inline]] inline StepSums<F> NoSums() {
  if constexpr (kScalar<F>)
    return {{0, 0, 0}, {0, 0, 0}};
  else
    return {Splat<F>(0), Splat<F>(0)};
}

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
  using M = lanes::MaskOf<F>;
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
  const Vec3Lanes<F> rn{g.up.x * below - g.rBase.x, g.up.y * below - g.rBase.y, g.up.z * below - g.rBase.z};
  const Vec3Lanes<F> pv = PointVelocity(g, body, rn);
  // The suspension closes as fast as the wheel moves towards the ground: a rate taken from the
  // velocities, so a first touch or a long sub-step gives no spurious kick.
  const F closing = Dot(pv, g.normal);
  // A damper's valves open at speed: past kMaxDamperSpeed it pushes no harder. Answering the whole
  // closing speed of a tyre that meets a kerb's edge at speed throws the car into the air.
  const F damped = lanes::Clamp(closing, Splat<F>(-VehicleWheelSolver::kMaxDamperSpeed),
                                Splat<F>(VehicleWheelSolver::kMaxDamperSpeed));
  // Nothing pushes where the tyre does not touch, so every force below is zero there.
  const F load = lanes::Keep(
      touching,
      lanes::Max(Splat<F>(0), g.weightLessRestStep + g.springStep * compression - g.damperStep * damped));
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
  out.forceX = lanes::TimesSignOf(g.fx.AgainstSlip(valueX, load), sigma);
  out.forceY = lanes::TimesSignOf(g.fy.AgainstSlip(valueY, load), alpha);
  // Friction ellipse: both directions share one grip budget. Where a tyre is outside it, its forces
  // are scaled back with the other rare cases.
  if (g.anyEllipse) {
    out.ellipse = EllipseMeasure(g.fx, valueX, g.fy, valueY);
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

  // The forward curve's slope where the tyre is now on a rolling wheel, and zero where the tyre
  // does not touch (no load).
  const F stiffnessStep =
      lanes::Drop(hold, g.negStiffnessSpin * g.fx.NegSlopeShare(absSigma) * load * invDenom);
  out.stiffnessStep = stiffnessStep;
  out.invDamping = Splat<F>(1) / (g.dampingBase + stiffnessStep);
  out.rn = rn;
  out.load = load;
  out.sigma = sigma;
  out.alpha = alpha;
  out.touching = touching;
  out.hold = hold;
  // Bottomed out and still closing: stopped at once, or the car sinks through on landings.
  out.bottom = lanes::And(dist <= Splat<F>(0), closing < Splat<F>(0));
}

// How many lanes of each vehicle a mask has set, over all groups.
[[gnu::always_inline]] inline void CountPerVehicle(bool m, int* counts) { counts[0] += lanes::Count(m); }
[[gnu::always_inline]] inline void CountPerVehicle(lanes::M m, int* counts) { counts[0] += lanes::Count(m); }
[[gnu::always_inline]] inline void CountPerVehicle(lanes::M8 m, int* counts) {
  counts[0] += lanes::Count(lanes::Low(m));
  counts[1] += lanes::Count(lanes::High(m));
}
// `top / count` of each vehicle over its lanes (zero for a vehicle with nothing counted).
[[gnu::always_inline]] inline float Share(float top, int count) {
  return count > 0 ? top / static_cast<float>(count) : 0.0f;
}
[[gnu::always_inline]] inline void ShareLanes(float top, const int* counts, float& out) {
  out = Share(top, counts[0]);
}
[[gnu::always_inline]] inline void ShareLanes(float top, const int* counts, lanes::F& out) {
  out = lanes::Splat(Share(top, counts[0]));
}
[[gnu::always_inline]] inline void ShareLanes(float top, const int* counts, lanes::F8& out) {
  out = lanes::Join(lanes::Splat(Share(top, counts[0])), lanes::Splat(Share(top, counts[1])));
}

// One sub-step's fall into the body's velocity, every form of it: the body falls in the prediction
// as it will in the solver, and each sub-step starts fallen.
template <class F>
[[gnu::always_inline]] inline void Fall(BodyLanes<F>& body) {
  body.v = {body.v.x + body.fall.x, body.v.y + body.fall.y, body.v.z + body.fall.z};
  if constexpr (!kScalar<F>) body.packedV = body.packedV + body.packedFall;
}

// The wheels' impulses and torques of one sub-step, lane by lane over the groups: at width 1 each
// group is one wheel, and a vehicle's wheels are summed as they are in four lanes.
template <class F, int kGroups>
struct SubstepSums {
  static constexpr int kLanes = kScalar<F> ? kHalf : 1;
  Vec3Lanes<F> impulse[kLanes], torque[kLanes];

  [[gnu::always_inline]] void Add(int gi, const Vec3Lanes<F>& j, const Vec3Lanes<F>& t) {
    Vec3Lanes<F>& i = impulse[gi % kLanes];
    Vec3Lanes<F>& r = torque[gi % kLanes];
    if (gi < kLanes) {
      i = j;
      r = t;
    } else {
      i = {i.x + j.x, i.y + j.y, i.z + j.z};
      r = {r.x + t.x, r.y + t.y, r.z + t.z};
    }
  }
};

// A sub-step's sums into the body's velocity and the step's sums: the lanes' pairs added and then
// the pairs. Leaves `body.v` and `body.av` as the velocity before the next sub-step's fall.
template <class F, int kGroups>
[[gnu::always_inline]] inline void Push(BodyLanes<F>& body, const SubstepSums<F, kGroups>& s,
                                        StepSums<F>& sums) {
  if constexpr (kScalar<F>) {
    static_assert(kGroups % kHalf == 0, "a width-1 vehicle is laid out four lanes wide");
    auto pairs = [](const Vec3Lanes<float>* a) {
      return Vec3Lanes<float>{(a[0].x + a[1].x) + (a[2].x + a[3].x), (a[0].y + a[1].y) + (a[2].y + a[3].y),
                              (a[0].z + a[1].z) + (a[2].z + a[3].z)};
    };
    const Vec3Lanes<float> total = pairs(s.impulse), turn = pairs(s.torque);
    const Vec3Lanes<float> twist = body.inertia.Apply(turn);
    body.v = {body.v.x + total.x * body.inverseMass, body.v.y + total.y * body.inverseMass,
              body.v.z + total.z * body.inverseMass};
    body.av = {body.av.x + twist.x, body.av.y + twist.y, body.av.z + twist.z};
    sums.linear = {sums.linear.x + total.x, sums.linear.y + total.y, sums.linear.z + total.z};
    sums.angular = {sums.angular.x + turn.x, sums.angular.y + turn.y, sums.angular.z + turn.z};
  } else {
    // Each vehicle's sums, packed: the impulse in lanes 0-2 of `total`, the torque in lanes 1-3 of
    // `turn`.
    const Vec3Lanes<F>& impulse = s.impulse[0];
    const Vec3Lanes<F>& torque = s.torque[0];
    const F xy = lanes::PairSums(impulse.x, impulse.y), zx = lanes::PairSums(impulse.z, torque.x),
            yz = lanes::PairSums(torque.y, torque.z);
    const F total = lanes::PairSums(xy, zx), turn = lanes::PairSums(zx, yz);
    const F twist = body.column[0] * lanes::Broadcast<1>(turn) + body.column[1] * lanes::Broadcast<2>(turn) +
                    body.column[2] * lanes::Broadcast<3>(turn);
    const F packedV = body.packedV + total * body.inverseMass;
    body.packedAv = body.packedAv + twist;
    sums.linear = sums.linear + total;
    sums.angular = sums.angular + turn;
    body.v = {lanes::Broadcast<0>(packedV), lanes::Broadcast<1>(packedV), lanes::Broadcast<2>(packedV)};
    body.av = {lanes::Broadcast<1>(body.packedAv), lanes::Broadcast<2>(body.packedAv),
               lanes::Broadcast<3>(body.packedAv)};
    body.packedV = packedV;
  }
}

// One sub-step of the wheels of one body (its groups share the body's velocity), which has fallen
// for this sub-step already. `hv` is the sub-step in every lane.
template <class F, int kGroups, bool kMayHold = true>
[[gnu::always_inline]] inline void Substep(Group<F>* groups, BodyLanes<F>& body, Scratch<F>* scratch,
                                           const F& hv, float holdCorrection, StepSums<F>& sums) {
  using M = lanes::MaskOf<F>;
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
  SubstepSums<F, kGroups> pushed;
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
      const M starts = lanes::AndNot(sc.hold, g.holding);
      g.anchor = {Select(starts, contact.x, g.anchor.x), Select(starts, contact.y, g.anchor.y),
                  Select(starts, contact.z, g.anchor.z)};
      const Vec3Lanes<F> error{contact.x - g.anchor.x, contact.y - g.anchor.y, contact.z - g.anchor.z};
      // No more than the tyre holds at its peak.
      const F maxX = g.fx.peakGrip * sc.load;
      const F maxY = g.fy.peakGrip * sc.load;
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
      // The stop is the end of the suspension's travel: it takes the speed along the suspension and
      // nothing else. Along a tilted contact's normal (a kerb's edge) it would also take the speed
      // the car drives into the edge with and turn it upwards.
      const F along = lanes::Min(Dot(PointVelocity(g, body, sc.rn), g.up), Splat<F>(0));
      const F stop = lanes::Keep(
          sc.bottom, -along * EffectiveMass(body.inverseMass, body.inertia, sc.rn, g.up) * bottomScale);
      j = {j.x + g.up.x * stop, j.y + g.up.y * stop, j.z + g.up.z * stop};
    }
    pushed.Add(gi, j, Cross(j, sc.rn));
    if constexpr (Group<F>::kPushesGround)
      g.groundImpulse = {g.groundImpulse.x + j.x, g.groundImpulse.y + j.y, g.groundImpulse.z + j.z};
    g.sigma = Select(sc.touching, sc.sigma, g.sigma);
    g.alpha = Select(sc.touching, sc.alpha, g.alpha);
    g.load = Select(sc.touching, sc.load, g.load);
  }
  Push(body, pushed, sums);
  for (int gi = 0; gi < kGroups; ++gi) {
    Group<F>& g = groups[gi];
    // How far the top moved towards the plane in this sub-step.
    F drift = Dot(body.v, g.normalStep) + Dot(body.av, g.rTopCrossNStep);
    if (g.movingGround) drift = drift - g.groundAlongNStep;
    g.dist += drift;
  }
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
  using M = lanes::MaskOf<F>;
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

// The sub-steps of one body whose wheels are not all in the air.
template <class F, int kGroups>
[[gnu::always_inline]] inline void SubstepLoop(Group<F>* groups, const BodyLanes<F>& body, float h, float dt,
                                               int substeps, StepSums<F>& sums) {
  const float holdCorrection = VehicleWheelSolver::kHoldStiffness / dt;
  for (int gi = 0; gi < kGroups; ++gi) ClearUnusedHoldTime(groups[gi]);
  BodyLanes<F> b = body;
  Fall(b);
  StepSums<F> s = NoSums<F>();
  Scratch<F> scratch[kGroups];
  const F hv = Splat<F>(h);
  for (int step = 0; step < substeps; ++step) Substep<F, kGroups>(groups, b, scratch, hv, holdCorrection, s);
  sums = s;
}

template <class F, int kGroups>
[[gnu::always_inline]] inline void Integrate(Group<F>* groups, const BodyLanes<F>& body, float h, float dt,
                                             int substeps, StepSums<F>& sums) {
  sums = NoSums<F>();
  if (!SpinInTheAir<F, kGroups>(groups, substeps))
    SubstepLoop<F, kGroups>(groups, body, h, dt, substeps, sums);
}

// Two bodies at once, each with its own group: their sub-steps interleave, so the processor works
// on one while the other waits for a result.
template <class F>
[[gnu::always_inline]] inline void IntegrateTwo(Group<F>* groups, const BodyLanes<F>* bodies, float h,
                                                float dt, int substeps, StepSums<F>* sums) {
  const bool airA = SpinInTheAir<F, 1>(&groups[0], substeps);
  const bool airB = SpinInTheAir<F, 1>(&groups[1], substeps);
  if (airA || airB) {
    // Each on its own: the loop below is for two bodies on the ground.
    for (int k = 0; k < 2; ++k) {
      sums[k] = NoSums<F>();
      if (!(k == 0 ? airA : airB)) SubstepLoop<F, 1>(&groups[k], bodies[k], h, dt, substeps, sums[k]);
    }
    return;
  }
  const float holdCorrection = VehicleWheelSolver::kHoldStiffness / dt;
  for (int k = 0; k < 2; ++k) ClearUnusedHoldTime(groups[k]);
  BodyLanes<F> bodyA = bodies[0], bodyB = bodies[1];
  Fall(bodyA);
  Fall(bodyB);
  StepSums<F> sumsA = NoSums<F>(), sumsB = NoSums<F>();
  Scratch<F> scratchA[1], scratchB[1];
  const F hv = Splat<F>(h);
  // Moving vehicles, whose wheels cannot hold, have a loop of their own without the holds.
  if (groups[0].anyMayHold || groups[1].anyMayHold) {
    for (int step = 0; step < substeps; ++step) {
      Substep<F, 1, true>(&groups[0], bodyA, scratchA, hv, holdCorrection, sumsA);
      Substep<F, 1, true>(&groups[1], bodyB, scratchB, hv, holdCorrection, sumsB);
    }
  } else {
    for (int step = 0; step < substeps; ++step) {
      Substep<F, 1, false>(&groups[0], bodyA, scratchA, hv, holdCorrection, sumsA);
      Substep<F, 1, false>(&groups[1], bodyB, scratchB, hv, holdCorrection, sumsB);
    }
  }
  sums[0] = sumsA;
  sums[1] = sumsB;
}

}  // namespace engine::wheel_solver
