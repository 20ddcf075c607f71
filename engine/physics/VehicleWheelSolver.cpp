#include "engine/physics/VehicleWheelSolver.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kSlipZero = 1e-5f;  // below this a slip reads as exactly zero: standing cars are calm

inline float SignOrZero(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// atan to within 2e-6 rad with no library call: the sideways slip is taken for every wheel in every
// sub-step. An odd minimax polynomial on [0, 1], folded for larger arguments, evaluated in pairs so the
// multiplications overlap.
inline float FastAtan(float x) {
  float a = std::fabs(x);
  const bool folded = a > 1.0f;
  if (folded) a = 1.0f / a;  // rare: slides past 45 degrees
  const float u = a * a;
  const float u2 = u * u;
  const float u4 = u2 * u2;
  const float p01 = 0.99997726f - 0.33262347f * u;
  const float p23 = 0.19354346f - 0.11643287f * u;
  const float p45 = 0.05265332f - 0.0117212f * u;
  float p = a * (p01 + u2 * p23 + u4 * p45);
  if (folded) p = 1.57079633f - p;
  return x < 0 ? -p : p;
}

Vector3 ApplyInverseInertia(const Matrix4x4& m, const Vector3& v) { return m.MultiplyVector(v); }

// The inverse of the 3x3 part (the inertia from its inverse); zero when it is singular.
Matrix4x4 Inverse3x3(const Matrix4x4& m) {
  auto at = [&m](int r, int c) { return m.m[c * 4 + r]; };
  const float c00 = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
  const float c01 = at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2);
  const float c02 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
  const float det = at(0, 0) * c00 + at(0, 1) * c01 + at(0, 2) * c02;
  Matrix4x4 out = Matrix4x4::Identity();
  if (std::fabs(det) < 1e-20f) {
    for (int i = 0; i < 3; ++i) out.m[i * 4 + i] = 0;
    return out;
  }
  const float k = 1.0f / det;
  const float inv[3][3] = {
      {c00 * k, (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) * k, (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) * k},
      {c01 * k, (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) * k, (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) * k},
      {c02 * k, (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * k, (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) * k}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[c * 4 + r] = inv[r][c];
  return out;
}

// The mass the body shows at a point along a direction (for velocity constraints at the contact).
float EffectiveMass(const WheelSolverBody& body, const Vector3& r, const Vector3& dir) {
  const Vector3 rxd = Vector3::Cross(r, dir);
  const float k = body.inverseMass + Vector3::Dot(rxd, ApplyInverseInertia(body.inverseInertiaWorld, rxd));
  return k > 1e-9f ? 1.0f / k : 0.0f;
}

// Spin under motor, brake and tyre torques; the wheel's own damping is taken implicitly, and so is
// the tyre torque's growth against the spin (`tyreStiffness`, N m s, linearised about the present
// spin), which keeps a light wheel on a loaded tyre stable however long the sub-step.
// A brake stops the spin but never reverses it, and holds a stopped wheel while it can.
inline float IntegrateSpin(float omega, float inertia, float h, float torque, float brake, float tyreStiffness = 0) {
  const float k = tyreStiffness * h / inertia;
  const float damping = 1.0f + VehicleWheelSolver::kWheelDamping * h / inertia + k;
  const float carried = omega * (1.0f + k);
  if (brake <= 0) return (carried + h / inertia * torque) / damping;
  if (omega == 0) {
    if (std::fabs(torque) <= brake) return 0;
    return (h / inertia * (torque - SignOrZero(torque) * brake)) / damping;
  }
  const float next = (carried + h / inertia * (torque - SignOrZero(omega) * brake)) / damping;
  return omega * next <= 0 ? 0.0f : next;
}

// What stays the same for a wheel through one physics step's sub-steps, worked out once.
struct StepData {
  Vector3 rTop;     // suspension top from the centre of mass
  Vector3 rTopCrossN;  // for the drift of the top along the contact normal
  float driftN;        // how far the top moved towards or away from the contact plane this step
  Vector3 f, s;     // tyre axes in the contact plane
  float planeDist;  // distance of the top above the contact plane at the step's start
  float invNormalUp;
  float inertia;
  float hOverInertia;
  float springRest;  // spring x target compression
  float sprungWeight;
  // Friction curves: value = extremum * (2q - q^2) up to the extremum, then a smoothstep.
  float fxPeak, fxInvSlip, fxAsymSlip, fxInvSpan, fxRange, fxAsym, fxStiff;
  float fyPeak, fyInvSlip, fyAsymSlip, fyInvSpan, fyRange, fyAsym, fyStiff;
  bool contact;
};

// A curve's value at |slip| with the reciprocals worked out beforehand.
inline float CurveValue(float slip, float peak, float invSlip, float asymSlip, float invSpan, float range,
                        float asym, float extremumSlip) {
  if (slip <= extremumSlip) {
    const float q = slip * invSlip;
    return peak * q * (2 - q);
  }
  if (slip < asymSlip) {
    const float p = (slip - extremumSlip) * invSpan;
    return peak + range * (p * p * (3 - 2 * p));
  }
  return asym;
}

}  // namespace

WheelSolverResult VehicleWheelSolver::Solve(WheelSolverBody body, std::span<WheelSolverWheel* const> wheels,
                                            float dt, int substeps) {
  WheelSolverResult result{Vector3::Zero(), Vector3::Zero()};
  if (wheels.empty() || !(dt > 0)) return result;
  substeps = std::clamp(substeps, 1, 1000);
  const float h = dt / static_cast<float>(substeps);
  const float g = body.gravity.Magnitude();
  const Matrix4x4& invInertia = body.inverseInertiaWorld;

  // At most a handful of wheels per body; anything past 16 is ignored rather than allocated for.
  constexpr size_t kMaxWheels = 16;
  StepData data[kMaxWheels];
  const size_t count = std::min(wheels.size(), kMaxWheels);

  for (size_t i = 0; i < count; ++i) {
    WheelSolverWheel& w = *wheels[i];
    StepData& d = data[i];
    d.rTop = w.top - body.centerOfMass;
    d.driftN = 0;
    d.rTopCrossN = Vector3::Cross(d.rTop, w.contactNormal);
    d.inertia = std::max(0.5f * w.mass * w.radius * w.radius, 1e-4f);
    d.hOverInertia = h / d.inertia;
    const float normalUp = Vector3::Dot(w.contactNormal, w.up);
    d.contact = w.hasContact && normalUp > 0.1f;  // a wall is not something to stand on
    d.invNormalUp = d.contact ? 1.0f / normalUp : 0.0f;
    d.planeDist = d.contact ? Vector3::Dot(w.contactNormal, w.top - w.contactPoint) : 0;
    const Vector3 inPlane = w.forward - w.contactNormal * Vector3::Dot(w.forward, w.contactNormal);
    d.f = d.contact ? inPlane.Normalized() : w.forward;
    d.s = Vector3::Cross(d.contact ? w.contactNormal : w.up, d.f);
    d.springRest = w.spring * w.targetPosition * w.suspensionDistance;
    d.sprungWeight = w.sprungMass * g * (d.contact ? normalUp : 1.0f);
    const WheelFrictionCurve& fc = w.forwardFriction;
    const WheelFrictionCurve& sc = w.sidewaysFriction;
    d.fxPeak = fc.extremumValue;
    d.fxInvSlip = 1.0f / std::max(fc.extremumSlip, 1e-4f);
    d.fxAsymSlip = std::max(fc.asymptoteSlip, fc.extremumSlip);
    d.fxInvSpan = 1.0f / std::max(d.fxAsymSlip - fc.extremumSlip, 1e-4f);
    d.fxRange = fc.asymptoteValue - fc.extremumValue;
    d.fxAsym = fc.asymptoteValue;
    d.fxStiff = fc.stiffness;
    d.fyPeak = sc.extremumValue;
    d.fyInvSlip = 1.0f / std::max(sc.extremumSlip, 1e-4f);
    d.fyAsymSlip = std::max(sc.asymptoteSlip, sc.extremumSlip);
    d.fyInvSpan = 1.0f / std::max(d.fyAsymSlip - sc.extremumSlip, 1e-4f);
    d.fyRange = sc.asymptoteValue - sc.extremumValue;
    d.fyAsym = sc.asymptoteValue;
    d.fyStiff = sc.stiffness;
    w.grounded = false;
    w.forwardSlip = 0;
    w.sidewaysSlip = 0;
    w.suspensionForce = 0;
    w.groundImpulse = Vector3::Zero();
    w.forwardDir = d.f;
    w.sidewaysDir = d.s;
  }

  // Whether anything drives the vehicle: then only braked wheels may hold it.
  bool driven = false;
  for (size_t i = 0; i < count; ++i) driven = driven || std::fabs(wheels[i]->motorTorque) > 1e-3f;
  const float holdCorrection = kHoldStiffness / dt;

  const Vector3 startVelocity = body.linearVelocity;
  const Vector3 startAngular = body.angularVelocity;
  Vector3& v = body.linearVelocity;
  Vector3& av = body.angularVelocity;
  for (int step = 0; step < substeps; ++step) {
    v = v + body.gravity * h;  // the body falls in the prediction as it will in the solver
    for (size_t i = 0; i < count; ++i) {
      WheelSolverWheel& w = *wheels[i];
      StepData& d = data[i];
      const float travel = w.suspensionDistance;
      // Where the wheel meets the cached contact plane along the suspension axis.
      float below = travel;  // distance of the wheel centre below the top
      bool touching = false;
      if (d.contact) {
        const float dist = (d.planeDist + d.driftN - w.radius) * d.invNormalUp;
        touching = dist <= travel;
        below = std::clamp(dist, 0.0f, travel);
      }
      const float compression = touching ? travel - below : 0.0f;
      w.compression = compression;
      if (!touching) {
        w.omega = IntegrateSpin(w.omega, d.inertia, h, w.motorTorque, w.brakeTorque);
        w.holdTime = 0;
        w.holding = false;
        continue;
      }

      // Forces act at forceAppPointDistance above the bottom of the wheel. The lever arm is taken
      // from the centre of mass, which moves with the body through the sub-steps.
      const Vector3& top = d.rTop;
      const Vector3 r = top + w.up * (w.forceAppPointDistance - below - w.radius);
      const Vector3 pointVelocity = v - w.groundVelocity + Vector3::Cross(av, r);
      // The suspension closes as fast as the wheel moves towards the ground: a rate taken from the
      // velocities, so a first touch or a long sub-step gives no spurious kick.
      const float compressionRate = -Vector3::Dot(pointVelocity, w.contactNormal) * d.invNormalUp;
      const float load =
          std::max(0.0f, d.sprungWeight + w.spring * compression - d.springRest + w.damper * compressionRate);
      const float vx = Vector3::Dot(pointVelocity, d.f);
      const float vy = Vector3::Dot(pointVelocity, d.s);
      const float u = w.omega * w.radius;
      const float denom = std::max(std::max(std::fabs(vx), std::fabs(u)), kMinSlipSpeed);
      const float invDenom = 1.0f / denom;
      float sigma = (vx - u) * invDenom;
      float alpha = FastAtan(vy / (std::fabs(vx) + 1.0f));
      if (std::fabs(sigma) < kSlipZero) sigma = 0;
      if (std::fabs(alpha) < kSlipZero) alpha = 0;

      const float absSigma = std::fabs(sigma), absAlpha = std::fabs(alpha);
      const WheelFrictionCurve& fc = w.forwardFriction;
      const WheelFrictionCurve& sc = w.sidewaysFriction;
      const float valueX = CurveValue(absSigma, d.fxPeak, d.fxInvSlip, d.fxAsymSlip, d.fxInvSpan, d.fxRange,
                                      d.fxAsym, fc.extremumSlip);
      const float valueY = CurveValue(absAlpha, d.fyPeak, d.fyInvSlip, d.fyAsymSlip, d.fyInvSpan, d.fyRange,
                                      d.fyAsym, sc.extremumSlip);
      float fx = -SignOrZero(sigma) * valueX * d.fxStiff * load;
      float fy = -SignOrZero(alpha) * valueY * d.fyStiff * load;
      const float fxMax = d.fxPeak * d.fxStiff * load;
      const float fyMax = d.fyPeak * d.fyStiff * load;
      // Friction ellipse: both directions share one grip budget.
      if (d.fxPeak > 0 && d.fyPeak > 0) {
        const float ex = valueX / d.fxPeak, ey = valueY / d.fyPeak;
        const float e = ex * ex + ey * ey;
        if (e > 1) {
          const float scale = 1.0f / std::sqrt(e);
          fx *= scale;
          fy *= scale;
        }
      }

      // Standing still: slip friction cannot hold a car, a velocity constraint can. A braked wheel
      // holds; an unbraked one only while nothing drives the vehicle.
      const bool mayHold = w.brakeTorque > 0 || !driven;
      const float planeSpeed2 = vx * vx + vy * vy;
      w.holdTime = (mayHold && planeSpeed2 < kHoldSpeed * kHoldSpeed) ? w.holdTime + h : 0.0f;
      float torque = w.motorTorque;
      float brake = w.brakeTorque;
      float tyreStiffness = 0;
      if (w.holdTime >= kHoldDelay) {
        // Pinned where it came to rest: the constraint also takes back what the car crept since.
        const Vector3 contact = body.centerOfMass + top - w.up * below - w.contactNormal * w.radius;
        if (!w.holding) {
          w.holding = true;
          w.holdAnchor = contact;
        }
        const Vector3 error = contact - w.holdAnchor;
        fx = std::clamp(-(vx + Vector3::Dot(error, d.f) * holdCorrection) * EffectiveMass(body, r, d.f) / h,
                        -fxMax, fxMax);
        fy = std::clamp(-(vy + Vector3::Dot(error, d.s) * holdCorrection) * EffectiveMass(body, r, d.s) / h,
                        -fyMax, fyMax);
        sigma = 0;  // a held tyre does not slip
        alpha = 0;
        w.omega = 0;
        torque = 0;
        brake = std::max(brake, 1.0f);  // the wheel stays where it is
      } else {
        w.holding = false;
        torque -= fx * w.radius;
        // Slope of the forward curve where the tyre is now (zero past the extremum).
        const float q = absSigma * d.fxInvSlip;
        if (q < 1) tyreStiffness = 2 * d.fxPeak * d.fxStiff * (1 - q) * d.fxInvSlip * load * w.radius * w.radius * invDenom;
      }
      w.omega = IntegrateSpin(w.omega, d.inertia, h, torque, brake, tyreStiffness);

      Vector3 impulse = (w.up * load + d.f * fx + d.s * fy) * h;
      // Bottomed out: stop the closing speed at once, or the car sinks through on landings.
      if (compression >= travel) {
        const float closing = Vector3::Dot(pointVelocity, w.contactNormal);
        if (closing < 0)
          impulse = impulse + w.contactNormal * (-closing * EffectiveMass(body, r, w.contactNormal));
      }
      v = v + impulse * body.inverseMass;
      av = av + invInertia.MultiplyVector(Vector3::Cross(r, impulse));
      w.groundImpulse = w.groundImpulse + impulse;
      w.grounded = true;
      w.forwardSlip = sigma;
      w.sidewaysSlip = alpha;
      w.suspensionForce = load;
      if (step == substeps - 1) w.hitPoint = body.centerOfMass + top - w.up * below - w.contactNormal * w.radius;
    }
    for (size_t i = 0; i < count; ++i) {
      StepData& d = data[i];
      d.driftN += (Vector3::Dot(v - wheels[i]->groundVelocity, wheels[i]->contactNormal) + Vector3::Dot(av, d.rTopCrossN)) * h;
    }
  }
  // Every impulse went through the velocities, so their sum is what the velocities gained (less
  // the gravity the solver adds itself), the angular part through the inertia.
  if (body.inverseMass > 0) result.linearImpulse = (v - startVelocity - body.gravity * dt) / body.inverseMass;
  result.angularImpulse = Inverse3x3(invInertia).MultiplyVector(av - startAngular);
  for (size_t i = 0; i < count; ++i) {
    wheels[i]->spinAngle = std::fmod(wheels[i]->spinAngle + wheels[i]->omega * dt * 57.29578f, 360.0f);
  }
  return result;
}

}  // namespace engine
