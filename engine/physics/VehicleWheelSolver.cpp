#include "engine/physics/VehicleWheelSolver.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/WheelLanes.h"

namespace engine {
namespace {

using lanes::F;
using lanes::M;
using lanes::Select;
using lanes::Splat;

constexpr float kSlipZero = 1e-5f;     // below this a slip reads as exactly zero: standing cars are calm
constexpr float kSpinAtRest = 1e-30f;  // rad/s
constexpr size_t kMaxWheels = 16;      // anything past this is ignored rather than allocated for
constexpr int kMaxGroups = static_cast<int>(kMaxWheels) / lanes::kWidth;

// atan(y / x) for x > 0 to within 2e-6 rad with no library call: the sideways slip is taken for
// every wheel in every sub-step. An odd minimax polynomial on [0, 1], folded for larger ratios with
// the same single division.
inline F AtanRatio(F y, F x) {
  const F absY = lanes::Abs(y);
  const M folded = absY > x;  // rare: slides past 45 degrees
  const F a = lanes::Min(absY, x) / lanes::Max(absY, x);
  const F u = a * a;
  const F u2 = u * u;
  const F u4 = u2 * u2;
  const F p01 = Splat(0.99997726f) - Splat(0.33262347f) * u;
  const F p23 = Splat(0.19354346f) - Splat(0.11643287f) * u;
  const F p45 = Splat(0.05265332f) - Splat(0.0117212f) * u;
  F p = a * (p01 + u2 * p23 + u4 * p45);
  p = Select(folded, Splat(1.57079633f) - p, p);
  return Select(y < Splat(0), -p, p);
}

// A curve's value at |slip|: extremum * (2q - q^2) up to the extremum, then a smoothstep to the
// asymptote, flat beyond.
struct CurveLanes {
  F peak, invSlip, slip, asymSlip, invSpan, range, asym, stiff, invPeak;

  F Value(F x) const {
    const F q = x * invSlip;
    const F rise = peak * q * (Splat(2) - q);
    const F p = (x - slip) * invSpan;
    const F fall = peak + range * (p * p * (Splat(3) - Splat(2) * p));
    return Select(x <= slip, rise, Select(x < asymSlip, fall, asym));
  }
};

struct Vec3Lanes {
  F x, y, z;
};

inline F Dot(const Vec3Lanes& a, const Vec3Lanes& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3Lanes Cross(const Vec3Lanes& a, const Vec3Lanes& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The body's inverse inertia, each entry broadcast.
struct InertiaLanes {
  F m[9];  // row-major 3x3
  explicit InertiaLanes(const Matrix4x4& w) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r * 3 + c] = Splat(w.m[c * 4 + r]);
  }
  Vec3Lanes Apply(const Vec3Lanes& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
};

// The mass the body shows at a point along a direction (for velocity constraints at the contact).
inline F EffectiveMass(float inverseMass, const InertiaLanes& inertia, const Vec3Lanes& r,
                       const Vec3Lanes& dir) {
  const Vec3Lanes rxd = Cross(r, dir);
  const F k = Splat(inverseMass) + Dot(rxd, inertia.Apply(rxd));
  return lanes::Keep(k > Splat(1e-9f), Splat(1) / k);
}

// Spin under motor, brake and tyre torques; the wheel's own damping is taken implicitly, and so is
// the tyre torque's growth against the spin (tyre stiffness, N m s, linearised about the present
// spin), which keeps a light wheel on a loaded tyre stable however long the sub-step. The caller
// passes the reciprocal of the implicit factor, worked out while the tyre force is still pending.
// A brake stops the spin but never reverses it, and holds a stopped wheel while it can.
inline F IntegrateSpin(F omega, F hOverInertia, F torque, F brake, F stiffnessStep, F invDamping) {
  const F carried = omega * (Splat(1) + stiffnessStep);
  const M braked = brake > Splat(0);
  const M stopped = omega == Splat(0);
  // A stopped wheel is braked against the torque, a turning one against its spin.
  // (A stopped wheel with no torque gets either sign: it locks below all the same.)
  const F against = lanes::TimesSignOf(brake, Select(stopped, torque, omega));
  const F next = (carried + hOverInertia * (torque - lanes::Keep(braked, against))) * invDamping;
  const M locks = braked & Select(stopped, lanes::Abs(torque) <= brake, omega * next <= Splat(0));
  // A spin too small to show is rest: a wheel long in the air would otherwise decay into denormals,
  // which are slow to compute with.
  return lanes::Drop(locks | (lanes::Abs(next) < Splat(kSpinAtRest)), next);
}

// Four wheels side by side: what stays the same through one physics step, the state the sub-steps
// carry, and what they report. Unused lanes hold zeros, which never touch and never spin.
struct Group {
  // Set-up of this step.
  Vec3Lanes up, normal, f, s;
  Vec3Lanes rTop;        // suspension top from the centre of mass
  Vec3Lanes rBase;       // force point from the centre of mass, less the wheel's travel below the top
  Vec3Lanes rTopCrossN;  // for the drift of the top along the contact normal
  Vec3Lanes groundVelocity;
  F groundAlongN;  // ground velocity along the contact normal
  F radius, travel, spring, damper, weightLessRest, invNormalUp, planeDist, hOverInertia;
  F motor, brake;
  F stiffnessScale;  // tyre stiffness at zero slip, per unit load and slip speed
  CurveLanes fx, fy;
  M contact, mayHold, ellipse;

  // State carried through the sub-steps.
  F omega, holdTime, driftN;
  Vec3Lanes anchor;
  M holding;

  // Results: the last touching sub-step's values and the step's sums.
  F sigma, alpha, load, below, compression;
  Vec3Lanes groundImpulse;
  M grounded, touching;
};

// What one sub-step works out per lane before the constraints and the spin.
struct Scratch {
  Vec3Lanes r;
  F vx, vy, closing, load, forceX, forceY, maxX, maxY, stiffnessStep, invDamping, sigma, alpha;
  M touching, hold, bottom;
};

// The private copy of the body's velocity, each component in every lane.
struct BodyLanes {
  Vec3Lanes v, av;
};

// The forces every wheel of the group would make at the present velocity, slip friction only.
[[gnu::always_inline]] inline void TyreForces(Group& g, const BodyLanes& body, float h, Scratch& out) {
  // Where the wheel meets the cached contact plane along the suspension axis.
  const F dist = (g.planeDist + g.driftN - g.radius) * g.invNormalUp;
  const M touching = g.contact & (dist <= g.travel);
  const F below = lanes::Clamp(dist, Splat(0), g.travel);
  const F compression = lanes::Keep(touching, g.travel - below);
  g.below = below;
  g.compression = compression;
  g.touching = touching;
  g.grounded |= touching;

  // Forces act at forceAppPointDistance above the bottom of the wheel. The lever arm is taken
  // from the centre of mass, which moves with the body through the sub-steps. The parts that do not
  // wait for the compression are taken first.
  const Vec3Lanes r{g.rBase.x - g.up.x * below, g.rBase.y - g.up.y * below, g.rBase.z - g.up.z * below};
  const Vec3Lanes spinBase = Cross(body.av, g.rBase);
  const Vec3Lanes spinUp = Cross(body.av, g.up);
  const Vec3Lanes pv{body.v.x - g.groundVelocity.x + spinBase.x - spinUp.x * below,
                     body.v.y - g.groundVelocity.y + spinBase.y - spinUp.y * below,
                     body.v.z - g.groundVelocity.z + spinBase.z - spinUp.z * below};
  // The suspension closes as fast as the wheel moves towards the ground: a rate taken from the
  // velocities, so a first touch or a long sub-step gives no spurious kick.
  const F closing = Dot(pv, g.normal);
  // Lanes that do not touch are masked where the load is used.
  const F load =
      lanes::Max(Splat(0), g.weightLessRest + g.spring * compression - g.damper * closing * g.invNormalUp);
  const F vx = Dot(pv, g.f);
  const F vy = Dot(pv, g.s);
  const F u = g.omega * g.radius;
  const F absVx = lanes::Abs(vx);
  const F denom = lanes::Max(lanes::Max(absVx, lanes::Abs(u)), Splat(VehicleWheelSolver::kMinSlipSpeed));
  F sigma = (vx - u) / denom;
  F alpha = AtanRatio(vy, absVx + Splat(1));
  sigma = lanes::Drop(lanes::Abs(sigma) < Splat(kSlipZero), sigma);
  alpha = lanes::Drop(lanes::Abs(alpha) < Splat(kSlipZero), alpha);

  const F absSigma = lanes::Abs(sigma), absAlpha = lanes::Abs(alpha);
  const F valueX = g.fx.Value(absSigma);
  const F valueY = g.fy.Value(absAlpha);
  // Against the slip, and nothing without slip.
  const F forceX = lanes::Keep(sigma != Splat(0), lanes::TimesSignOf(valueX * g.fx.stiff * load, -sigma));
  const F forceY = lanes::Keep(alpha != Splat(0), lanes::TimesSignOf(valueY * g.fy.stiff * load, -alpha));
  // Friction ellipse: both directions share one grip budget.
  const F ex = valueX * g.fx.invPeak, ey = valueY * g.fy.invPeak;
  const F e = ex * ex + ey * ey;
  const M outside = g.ellipse & (e > Splat(1));
  const F root = lanes::Sqrt(e);
  out.forceX = Select(outside, forceX / root, forceX);
  out.forceY = Select(outside, forceY / root, forceY);

  // Standing still: slip friction cannot hold a car, a velocity constraint can. A braked wheel
  // holds; an unbraked one only while nothing drives the vehicle.
  const F planeSpeed2 = vx * vx + vy * vy;
  const M slow =
      g.mayHold & (planeSpeed2 < Splat(VehicleWheelSolver::kHoldSpeed * VehicleWheelSolver::kHoldSpeed));
  g.holdTime = lanes::Keep(touching & slow, g.holdTime + Splat(h));
  const M hold = touching & (g.holdTime >= Splat(VehicleWheelSolver::kHoldDelay));

  // Slope of the forward curve where the tyre is now (zero past the extremum), on a rolling wheel.
  const F q = absSigma * g.fx.invSlip;
  const M rolling = touching & ~hold;
  const F stiffness = lanes::Keep(rolling & (q < Splat(1)), g.stiffnessScale * (Splat(1) - q) * load / denom);
  out.stiffnessStep = stiffness * g.hOverInertia;
  out.invDamping =
      Splat(1) / (Splat(1) + Splat(VehicleWheelSolver::kWheelDamping) * g.hOverInertia + out.stiffnessStep);
  out.r = r;
  out.vx = vx;
  out.vy = vy;
  out.closing = closing;
  out.load = load;
  out.maxX = g.fx.peak * g.fx.stiff * load;
  out.maxY = g.fy.peak * g.fy.stiff * load;
  out.sigma = sigma;
  out.alpha = alpha;
  out.touching = touching;
  out.hold = hold;
  // Bottomed out and still closing: stopped at once, or the car sinks through on landings.
  out.bottom = touching & (compression >= g.travel) & (closing < Splat(0));
}

template <int kGroups>
void Integrate(Group* groups, const WheelSolverBody& start, float h, float dt, int substeps,
               Vector3& linearSum, Vector3& angularSum) {
  const InertiaLanes inertia(start.inverseInertiaWorld);
  const float holdCorrection = VehicleWheelSolver::kHoldStiffness / dt;
  const float invH = 1.0f / h;
  const Vec3Lanes fall{Splat(start.gravity.x * h), Splat(start.gravity.y * h), Splat(start.gravity.z * h)};
  const F inverseMass = Splat(start.inverseMass);
  const Vector3& com = start.centerOfMass;
  BodyLanes body{
      {Splat(start.linearVelocity.x), Splat(start.linearVelocity.y), Splat(start.linearVelocity.z)},
      {Splat(start.angularVelocity.x), Splat(start.angularVelocity.y), Splat(start.angularVelocity.z)}};
  Vec3Lanes linear{Splat(0), Splat(0), Splat(0)}, angular{Splat(0), Splat(0), Splat(0)};
  M anyContact = groups[0].contact;
  for (int gi = 1; gi < kGroups; ++gi) anyContact |= groups[gi].contact;
  if (!lanes::Any(anyContact)) {
    // All wheels in the air: they only spin, and push nothing.
    for (int gi = 0; gi < kGroups; ++gi) {
      Group& g = groups[gi];
      const F invDamping = Splat(1) / (Splat(1) + Splat(VehicleWheelSolver::kWheelDamping) * g.hOverInertia);
      for (int step = 0; step < substeps; ++step)
        g.omega = IntegrateSpin(g.omega, g.hOverInertia, g.motor, g.brake, Splat(0), invDamping);
      g.holdTime = Splat(0);
      g.holding = M{};
    }
    linearSum = angularSum = Vector3::Zero();
    return;
  }
  Scratch scratch[kGroups];
  for (int step = 0; step < substeps; ++step) {
    // The body falls in the prediction as it will in the solver.
    body.v = {body.v.x + fall.x, body.v.y + fall.y, body.v.z + fall.z};
    // Every wheel sees the same velocity; the impulses are summed and applied together.
    int holds = 0, bottoms = 0;
    for (int gi = 0; gi < kGroups; ++gi) {
      TyreForces(groups[gi], body, h, scratch[gi]);
      holds += lanes::Count(scratch[gi].hold);
      bottoms += lanes::Count(scratch[gi].bottom);
    }
    // Constraints acting together share the correction, so they never overshoot it.
    const F holdScale = Splat(holds > 0 ? invH / static_cast<float>(holds) : 0.0f);
    const F bottomScale = Splat(bottoms > 0 ? 1.0f / static_cast<float>(bottoms) : 0.0f);
    Vec3Lanes impulse{Splat(0), Splat(0), Splat(0)}, torque{Splat(0), Splat(0), Splat(0)};
    for (int gi = 0; gi < kGroups; ++gi) {
      Group& g = groups[gi];
      Scratch& sc = scratch[gi];
      F forceX = sc.forceX, forceY = sc.forceY;
      if (lanes::Any(sc.hold)) {
        // Pinned where it came to rest: the constraint also takes back what the car crept since.
        const Vec3Lanes contact{Splat(com.x) + g.rTop.x - g.up.x * g.below - g.normal.x * g.radius,
                                Splat(com.y) + g.rTop.y - g.up.y * g.below - g.normal.y * g.radius,
                                Splat(com.z) + g.rTop.z - g.up.z * g.below - g.normal.z * g.radius};
        const M starts = sc.hold & ~g.holding;
        g.anchor = {Select(starts, contact.x, g.anchor.x), Select(starts, contact.y, g.anchor.y),
                    Select(starts, contact.z, g.anchor.z)};
        const Vec3Lanes error{contact.x - g.anchor.x, contact.y - g.anchor.y, contact.z - g.anchor.z};
        const F holdX = -(sc.vx + Dot(error, g.f) * Splat(holdCorrection)) *
                        EffectiveMass(start.inverseMass, inertia, sc.r, g.f) * holdScale;
        const F holdY = -(sc.vy + Dot(error, g.s) * Splat(holdCorrection)) *
                        EffectiveMass(start.inverseMass, inertia, sc.r, g.s) * holdScale;
        forceX = Select(sc.hold, lanes::Clamp(holdX, -sc.maxX, sc.maxX), forceX);
        forceY = Select(sc.hold, lanes::Clamp(holdY, -sc.maxY, sc.maxY), forceY);
        sc.sigma = lanes::Drop(sc.hold, sc.sigma);  // a held tyre does not slip
        sc.alpha = lanes::Drop(sc.hold, sc.alpha);
      }
      g.holding = sc.hold;

      // The tyre's torque acts on a rolling wheel; a held one stays where it is and a wheel in the
      // air spins freely.
      const M rolling = sc.touching & ~sc.hold;
      const F spinTorque = Select(rolling, g.motor - forceX * g.radius, g.motor);
      const F omega =
          IntegrateSpin(g.omega, g.hOverInertia, spinTorque, g.brake, sc.stiffnessStep, sc.invDamping);
      g.omega = lanes::Drop(sc.hold, omega);

      const F hv = Splat(h);
      F jx = (g.up.x * sc.load + g.f.x * forceX + g.s.x * forceY) * hv;
      F jy = (g.up.y * sc.load + g.f.y * forceX + g.s.y * forceY) * hv;
      F jz = (g.up.z * sc.load + g.f.z * forceX + g.s.z * forceY) * hv;
      if (lanes::Any(sc.bottom)) {
        const F stop = lanes::Keep(
            sc.bottom, -sc.closing * EffectiveMass(start.inverseMass, inertia, sc.r, g.normal) * bottomScale);
        jx += g.normal.x * stop;
        jy += g.normal.y * stop;
        jz += g.normal.z * stop;
      }
      const Vec3Lanes j{lanes::Keep(sc.touching, jx), lanes::Keep(sc.touching, jy),
                        lanes::Keep(sc.touching, jz)};
      const Vec3Lanes t = Cross(sc.r, j);
      impulse = {impulse.x + j.x, impulse.y + j.y, impulse.z + j.z};
      torque = {torque.x + t.x, torque.y + t.y, torque.z + t.z};
      g.groundImpulse = {g.groundImpulse.x + j.x, g.groundImpulse.y + j.y, g.groundImpulse.z + j.z};
      g.sigma = Select(sc.touching, sc.sigma, g.sigma);
      g.alpha = Select(sc.touching, sc.alpha, g.alpha);
      g.load = Select(sc.touching, sc.load, g.load);
    }
    const Vec3Lanes total{lanes::Total(impulse.x), lanes::Total(impulse.y), lanes::Total(impulse.z)};
    const Vec3Lanes twist =
        inertia.Apply({lanes::Total(torque.x), lanes::Total(torque.y), lanes::Total(torque.z)});
    body.v = {body.v.x + total.x * inverseMass, body.v.y + total.y * inverseMass,
              body.v.z + total.z * inverseMass};
    body.av = {body.av.x + twist.x, body.av.y + twist.y, body.av.z + twist.z};
    linear = {linear.x + total.x, linear.y + total.y, linear.z + total.z};
    angular = {angular.x + lanes::Total(torque.x), angular.y + lanes::Total(torque.y),
               angular.z + lanes::Total(torque.z)};
    for (int gi = 0; gi < kGroups; ++gi) {
      Group& g = groups[gi];
      const F towards = Dot(body.v, g.normal) - g.groundAlongN;
      const F turning = Dot(body.av, g.rTopCrossN);
      g.driftN += (towards + turning) * Splat(h);
    }
  }
  linearSum = {linear.x[0], linear.y[0], linear.z[0]};
  angularSum = {angular.x[0], angular.y[0], angular.z[0]};
}

void SetLane(Vec3Lanes& lanes, int i, const Vector3& v) {
  lanes.x[i] = v.x;
  lanes.y[i] = v.y;
  lanes.z[i] = v.z;
}

void SetCurve(CurveLanes& c, int i, const WheelFrictionCurve& curve) {
  c.peak[i] = curve.extremumValue;
  c.invSlip[i] = 1.0f / std::max(curve.extremumSlip, 1e-4f);
  c.slip[i] = curve.extremumSlip;
  c.asymSlip[i] = std::max(curve.asymptoteSlip, curve.extremumSlip);
  c.invSpan[i] = 1.0f / std::max(c.asymSlip[i] - curve.extremumSlip, 1e-4f);
  c.range[i] = curve.asymptoteValue - curve.extremumValue;
  c.asym[i] = curve.asymptoteValue;
  c.stiff[i] = curve.stiffness;
  c.invPeak[i] = curve.extremumValue > 0 ? 1.0f / curve.extremumValue : 0.0f;
}

}  // namespace

WheelSolverResult VehicleWheelSolver::Solve(WheelSolverBody body, std::span<WheelSolverWheel* const> wheels,
                                            float dt, int substeps) {
  WheelSolverResult result{Vector3::Zero(), Vector3::Zero()};
  if (wheels.empty() || !(dt > 0)) return result;
  substeps = std::clamp(substeps, 1, 1000);
  const float h = dt / static_cast<float>(substeps);
  const float gravity = body.gravity.Magnitude();
  const size_t count = std::min(wheels.size(), kMaxWheels);
  const int groupCount = static_cast<int>((count + lanes::kWidth - 1) / lanes::kWidth);

  // Whether anything drives the vehicle: then only braked wheels may hold it.
  bool driven = false;
  for (size_t i = 0; i < count; ++i) driven = driven || std::fabs(wheels[i]->motorTorque) > 1e-3f;

  Group groups[kMaxGroups] = {};
  for (size_t i = 0; i < count; ++i) {
    WheelSolverWheel& w = *wheels[i];
    Group& g = groups[i / lanes::kWidth];
    const int l = static_cast<int>(i % lanes::kWidth);
    const float normalUp = Vector3::Dot(w.contactNormal, w.up);
    const bool contact = w.hasContact && normalUp > 0.1f;  // a wall is not something to stand on
    const Vector3 rTop = w.top - body.centerOfMass;
    const Vector3 inPlane = w.forward - w.contactNormal * Vector3::Dot(w.forward, w.contactNormal);
    const Vector3 f = contact ? inPlane.Normalized() : w.forward;
    const Vector3 s = Vector3::Cross(contact ? w.contactNormal : w.up, f);
    const float inertia = std::max(0.5f * w.mass * w.radius * w.radius, 1e-4f);
    SetLane(g.up, l, w.up);
    SetLane(g.normal, l, w.contactNormal);
    SetLane(g.f, l, f);
    SetLane(g.s, l, s);
    SetLane(g.rTop, l, rTop);
    SetLane(g.rBase, l, rTop + w.up * (w.forceAppPointDistance - w.radius));
    SetLane(g.rTopCrossN, l, Vector3::Cross(rTop, w.contactNormal));
    SetLane(g.groundVelocity, l, w.groundVelocity);
    g.groundAlongN[l] = Vector3::Dot(w.groundVelocity, w.contactNormal);
    g.radius[l] = w.radius;
    g.travel[l] = w.suspensionDistance;
    g.spring[l] = w.spring;
    g.damper[l] = w.damper;
    g.weightLessRest[l] = w.sprungMass * gravity * (contact ? normalUp : 1.0f) -
                          w.spring * w.targetPosition * w.suspensionDistance;
    g.invNormalUp[l] = contact ? 1.0f / normalUp : 0.0f;
    g.planeDist[l] = contact ? Vector3::Dot(w.contactNormal, w.top - w.contactPoint) : 0.0f;
    g.hOverInertia[l] = h / inertia;
    g.motor[l] = w.motorTorque;
    g.brake[l] = w.brakeTorque;
    SetCurve(g.fx, l, w.forwardFriction);
    SetCurve(g.fy, l, w.sidewaysFriction);
    g.stiffnessScale[l] = 2 * g.fx.peak[l] * g.fx.stiff[l] * g.fx.invSlip[l] * w.radius * w.radius;
    g.contact[l] = contact ? -1 : 0;
    g.mayHold[l] = (w.brakeTorque > 0 || !driven) ? -1 : 0;
    g.ellipse[l] = (w.forwardFriction.extremumValue > 0 && w.sidewaysFriction.extremumValue > 0) ? -1 : 0;
    g.omega[l] = w.omega;
    g.holdTime[l] = w.holdTime;
    g.holding[l] = w.holding ? -1 : 0;
    SetLane(g.anchor, l, w.holdAnchor);
  }

  Vector3 linear = Vector3::Zero(), angular = Vector3::Zero();
  switch (groupCount) {
    case 1:
      Integrate<1>(groups, body, h, dt, substeps, linear, angular);
      break;
    case 2:
      Integrate<2>(groups, body, h, dt, substeps, linear, angular);
      break;
    case 3:
      Integrate<3>(groups, body, h, dt, substeps, linear, angular);
      break;
    default:
      Integrate<4>(groups, body, h, dt, substeps, linear, angular);
      break;
  }
  // The wheels pushed the body through its velocities by exactly these sums.
  result.linearImpulse = linear;
  result.angularImpulse = angular;

  for (size_t i = 0; i < count; ++i) {
    WheelSolverWheel& w = *wheels[i];
    const Group& g = groups[i / lanes::kWidth];
    const int l = static_cast<int>(i % lanes::kWidth);
    w.grounded = g.grounded[l] != 0;
    w.forwardSlip = g.sigma[l];
    w.sidewaysSlip = g.alpha[l];
    w.suspensionForce = g.load[l];
    w.groundImpulse = {g.groundImpulse.x[l], g.groundImpulse.y[l], g.groundImpulse.z[l]};
    w.forwardDir = {g.f.x[l], g.f.y[l], g.f.z[l]};
    w.sidewaysDir = {g.s.x[l], g.s.y[l], g.s.z[l]};
    w.compression = g.compression[l];
    w.omega = g.omega[l];
    w.holdTime = g.holdTime[l];
    w.holding = g.holding[l] != 0;
    w.holdAnchor = {g.anchor.x[l], g.anchor.y[l], g.anchor.z[l]};
    if (g.touching[l] != 0) {
      const Vector3 rTop{g.rTop.x[l], g.rTop.y[l], g.rTop.z[l]};
      w.hitPoint = body.centerOfMass + rTop - w.up * g.below[l] - w.contactNormal * w.radius;
    }
    w.spinAngle = std::fmod(w.spinAngle + w.omega * dt * 57.29578f, 360.0f);
  }
  return result;
}

}  // namespace engine
