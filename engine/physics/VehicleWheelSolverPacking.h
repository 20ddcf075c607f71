#pragma once
// The wheel solver's lanes filled from the wheels and read back into them. A vehicle's wheels go
// in four at a time: into one four-lane group, into a half of an eight-lane one, or (width 1) one
// lane of the four into each single-wheel group, so that every width starts from the same bits.
// Only VehicleWheelSolver.cpp includes this.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/physics/VehicleWheelSolverKernel.h"

namespace engine::wheel_solver {

// One lane of a value or a mask.
inline float LaneOf(float v, int) { return v; }
inline float LaneOf(const lanes::F& v, int l) { return v[l]; }
inline float LaneOf(const lanes::F8& v, int l) { return v[l]; }
inline bool LaneOf(bool m, int) { return m; }
inline bool LaneOf(const lanes::M& m, int l) { return m[l] != 0; }
inline bool LaneOf(const lanes::M8& m, int l) { return m[l] != 0; }

template <class F>
Vector3 GetLane(const Vec3Lanes<F>& v, int l) {
  return {LaneOf(v.x, l), LaneOf(v.y, l), LaneOf(v.z, l)};
}
template <class F>
void SetLane(Vec3Lanes<F>& v, int l, const Vector3& value) {
  v.x[l] = value.x;
  v.y[l] = value.y;
  v.z[l] = value.z;
}

// The body of one vehicle into lanes [first, first + kHalf) (at width 1: the only lane).
template <class F>
void SetBody(BodyLanes<F>& b, int first, const WheelSolverBody& body, float h) {
  const Vector3 fall = body.gravity * h;
  if constexpr (kScalar<F>) {
    b.v = {body.linearVelocity.x, body.linearVelocity.y, body.linearVelocity.z};
    b.av = {body.angularVelocity.x, body.angularVelocity.y, body.angularVelocity.z};
    b.com = {body.centerOfMass.x, body.centerOfMass.y, body.centerOfMass.z};
    b.fall = {fall.x, fall.y, fall.z};
    b.inverseMass = body.inverseMass;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b.inertia.m[r * 3 + c] = body.inverseInertiaWorld.m[c * 4 + r];
    b.packedV = b.packedAv = b.packedFall = 0;  // not used: the sums need no packing
    for (float& c : b.column) c = 0;
  } else {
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
}

// A vehicle's sums out of the packed lanes from `first` on.
template <class F>
WheelSolverResult PackedResult(const StepSums<F>& sums, int first) {
  if constexpr (kScalar<F>)
    return {{sums.linear.x, sums.linear.y, sums.linear.z}, {sums.angular.x, sums.angular.y, sums.angular.z}};
  else
    return {{sums.linear[first], sums.linear[first + 1], sums.linear[first + 2]},
            {sums.angular[first + 1], sums.angular[first + 2], sums.angular[first + 3]}};
}

// Whether anything drives the vehicle: then only braked wheels may hold it.
inline bool Driven(std::span<WheelSolverWheel* const> wheels, size_t count) {
  bool driven = false;
  for (size_t i = 0; i < count; ++i) driven = driven || std::fabs(wheels[i]->motorTorque) > 1e-3f;
  return driven;
}

// Four lanes into lanes [first, first + 4) of a group's field, or lane `first` of them into a
// width-1 group's.
inline void Put(float& to, int first, const lanes::F& v) { to = v[first]; }
inline void Put(lanes::F& to, int, const lanes::F& v) { to = v; }
inline void Put(lanes::F8& to, int first, const lanes::F& v) {
  std::memcpy(reinterpret_cast<float*>(&to) + first, &v, sizeof v);
}
inline void Put(bool& to, int first, const lanes::M& v) { to = v[first] != 0; }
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
template <class F>
void Put(TyreCurve<F>& to, int first, const TyreCurve<lanes::F>& c) {
  Put(to.slip, first, c.slip);
  Put(to.asymSlip, first, c.asymSlip);
  Put(to.peak, first, c.peak);
  Put(to.negPeak, first, c.negPeak);
  Put(to.asym, first, c.asym);
  Put(to.range, first, c.range);
  Put(to.invSlip, first, c.invSlip);
  Put(to.invSpan, first, c.invSpan);
  Put(to.invPeak, first, c.invPeak);
  Put(to.stiffAgainst, first, c.stiffAgainst);
  Put(to.peakGrip, first, c.peakGrip);
  Put(to.slopeAtZero, first, c.slopeAtZero);
}
// Whether any of the lanes a group takes from `m` is set.
template <class F>
bool AnyPut(const lanes::M& m, int first) {
  if constexpr (kScalar<F>)
    return m[first] != 0;
  else
    return lanes::Any(m);
}

// Where a vehicle has fewer than four wheels the lanes left over take this one: it never touches,
// never spins and may not hold.
inline const WheelSolverWheel& NoWheel() {
  static const WheelSolverWheel none = [] {
    WheelSolverWheel w;
    w.radius = w.mass = w.suspensionDistance = w.spring = w.damper = w.targetPosition = 0;
    w.forwardFriction = w.sidewaysFriction = WheelFrictionCurve{0, 0, 0, 0, 0};
    w.contactNormal = w.up = w.forward = Vector3::Zero();
    return w;
  }();
  return none;
}

// Four wheels' friction curves as the tyre model's lanes.
inline TyreCurve<lanes::F> CurveLanes(const WheelFrictionCurve* const* curve) {
  auto gather = [curve](float WheelFrictionCurve::*field) {
    return lanes::F{curve[0]->*field, curve[1]->*field, curve[2]->*field, curve[3]->*field};
  };
  return TyreCurve<lanes::F>::From(
      gather(&WheelFrictionCurve::extremumSlip), gather(&WheelFrictionCurve::extremumValue),
      gather(&WheelFrictionCurve::asymptoteSlip), gather(&WheelFrictionCurve::asymptoteValue),
      gather(&WheelFrictionCurve::stiffness));
}

// One vehicle's wheels (at most four) into lanes [first, first + 4) of a group, all four at once,
// or the wheel in lane `first` of them into a width-1 group.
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
  const TyreCurve<lanes::F> fx = CurveLanes(forwardCurves), fy = CurveLanes(sideCurves);
  Put(g.fx, first, fx);
  Put(g.fy, first, fy);
  // The tyre's stiffness against the spin: the forward coefficient's slope at zero slip times the
  // load, per unit of slip speed, through the radius into the wheel's inertia.
  Put(g.negStiffnessSpin, first, -fx.slopeAtZero * radius * radius / inertia);
  const lanes::M braked = brake > zero;
  const lanes::M mayHold = present & (braked | (driven ? lanes::M{} : ~lanes::M{}));
  const lanes::M ellipse = EllipseApplies(fx, fy);
  Put(g.contact, first, contact);
  Put(g.mayHold, first, mayHold);
  Put(g.ellipse, first, ellipse);
  g.anyBrake = g.anyBrake || AnyPut<F>(braked, first);
  g.anyMayHold = g.anyMayHold || AnyPut<F>(mayHold, first);
  g.anyEllipse = g.anyEllipse || AnyPut<F>(ellipse, first);
  g.movingGround =
      g.movingGround ||
      AnyPut<F>((groundVelocity.x != zero) | (groundVelocity.y != zero) | (groundVelocity.z != zero), first);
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
  w.grounded = LaneOf(g.grounded, l);
  w.forwardSlip = LaneOf(g.sigma, l);
  w.sidewaysSlip = LaneOf(g.alpha, l);
  w.suspensionForce = LaneOf(g.load, l) / h;
  w.groundImpulse = GetLane(g.groundImpulse, l);
  w.forwardDir = GetLane(g.f, l);
  w.sidewaysDir = GetLane(g.s, l);
  const bool touching = LaneOf(g.touching, l);
  const float below = LaneOf(g.below, l);
  w.compression = touching ? LaneOf(g.travel, l) - below : 0.0f;
  w.omega = LaneOf(g.omega, l);
  w.holdTime = LaneOf(g.holdTime, l);
  w.holding = LaneOf(g.holding, l);
  w.holdAnchor = GetLane(g.anchor, l);
  if (touching)
    w.hitPoint = body.centerOfMass + GetLane(g.rTop, l) - w.up * below - w.contactNormal * w.radius;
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

}  // namespace engine::wheel_solver
