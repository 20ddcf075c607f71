// The wheel solver on its own: vehicles solved four wheels per instruction, and side by side (two
// or four in one pass), must get exactly what the one-wheel-per-value reference gives them, in
// every situation a wheel can be in; and one tyre's impulse must be its friction curve's.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/VehicleWheelSolver.h"

namespace {

using engine::Vector3;
using engine::VehicleWheelSolver;
using engine::WheelSolverBody;
using engine::WheelSolverResult;
using engine::WheelSolverWheel;

// What a vehicle's wheels are doing in a case. Each case fills all four vehicles of a pass, each
// with its own random values, so a lane taking its neighbour's data shows.
enum class Situation {
  Cruising,     // rolling at speed with a little steer and drive
  Braking,      // hard brakes, wheels near locking
  Standing,     // at rest long enough to hold
  Landing,      // dropping fast onto compressed springs: the bottom-out stop
  Sliding,      // sideways past 45 degrees: the folded slip angle and the friction ellipse
  InTheAir,     // no wheel touches: the wheels only spin
  ThreeWheels,  // a vehicle with one wheel fewer, one of them above the ground
  OnAPlatform,  // on a ground that moves (a kinematic deck), some wheels held
  SixWheels,    // two lane groups: the wheels' sums cross groups
};

struct Vehicle {
  WheelSolverBody body;
  std::vector<WheelSolverWheel> wheels;
};

float Uniform(std::mt19937& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}

Vehicle MakeVehicle(Situation situation, std::mt19937& rng) {
  Vehicle v;
  const float mass = Uniform(rng, 900, 1800);
  v.body.inverseMass = 1 / mass;
  v.body.centerOfMass = {Uniform(rng, -50, 50), 0.55f, Uniform(rng, -50, 50)};
  // A box's inertia, turned a little so the matrix is not diagonal.
  const float ix = 12 / (mass * (1.4f * 1.4f + 4.3f * 4.3f)), iy = 12 / (mass * (1.8f * 1.8f + 4.3f * 4.3f)),
              iz = 12 / (mass * (1.8f * 1.8f + 1.4f * 1.4f));
  const float c = 0.05f * Uniform(rng, -1, 1);
  const float inertia[9] = {ix, c * ix, 0, c * ix, iy, c * iy, 0, c * iy, iz};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) v.body.inverseInertiaWorld.m[k * 4 + r] = inertia[r * 3 + k];
  const float speed = situation == Situation::Standing ? Uniform(rng, 0, 0.05f) : Uniform(rng, 5, 35);
  v.body.linearVelocity = {Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.2f, 0.2f), speed};
  v.body.angularVelocity = {Uniform(rng, -0.1f, 0.1f), Uniform(rng, -0.3f, 0.3f), Uniform(rng, -0.1f, 0.1f)};
  if (situation == Situation::Standing || situation == Situation::OnAPlatform) {
    v.body.linearVelocity = {Uniform(rng, -0.02f, 0.02f), 0, speed};
    v.body.angularVelocity = v.body.angularVelocity * 0.01f;
  }
  if (situation == Situation::Landing) v.body.linearVelocity.y = Uniform(rng, -9, -5);
  if (situation == Situation::Sliding)
    v.body.linearVelocity = {Uniform(rng, 12, 20), 0, std::min(speed * 0.3f, 8.0f)};

  const int count = situation == Situation::ThreeWheels ? 3 : situation == Situation::SixWheels ? 6 : 4;
  for (int i = 0; i < count; ++i) {
    WheelSolverWheel w;
    w.radius = Uniform(rng, 0.3f, 0.38f);
    w.mass = Uniform(rng, 15, 25);
    w.suspensionDistance = Uniform(rng, 0.15f, 0.3f);
    w.spring = Uniform(rng, 30000, 50000);
    w.damper = Uniform(rng, 3000, 5000);
    w.forceAppPointDistance = Uniform(rng, 0, 0.2f);
    w.sprungMass = mass / static_cast<float>(count);
    w.forwardFriction = {Uniform(rng, 0.3f, 0.5f), 1, 0.8f, 0.5f, Uniform(rng, 0.8f, 1.2f)};
    w.sidewaysFriction = {Uniform(rng, 0.2f, 0.3f), 1, 0.5f, 0.75f, Uniform(rng, 0.8f, 1.2f)};
    const float x = i % 2 == 0 ? -0.8f : 0.8f;
    const float z = count == 6 ? 1.3f - 1.3f * static_cast<float>(i / 2) : i < 2 ? 1.3f : -1.3f;
    w.top = v.body.centerOfMass + Vector3{x, -0.1f, z};
    w.up = {0, 1, 0};
    const float steer = i < 2 ? Uniform(rng, -0.1f, 0.1f) : 0.0f;
    w.forward = Vector3{steer, 0, 1}.Normalized();
    // The ground a little below the wheel's rest, tilted a little.
    const float gap =
        situation == Situation::Landing ? Uniform(rng, 0.02f, 0.05f) : Uniform(rng, 0.08f, 0.15f);
    w.hasContact = situation != Situation::InTheAir && !(situation == Situation::ThreeWheels && i == 2);
    w.contactNormal = Vector3{Uniform(rng, -0.05f, 0.05f), 1, Uniform(rng, -0.05f, 0.05f)}.Normalized();
    w.contactPoint = w.top - w.up * (w.radius + gap);
    w.omega = situation == Situation::Standing ? 0.0f : speed / w.radius * Uniform(rng, 0.95f, 1.05f);
    if (situation == Situation::OnAPlatform) {
      // The deck carries the car along at about its own speed, so its tyres barely slip or stand.
      w.groundVelocity = {Uniform(rng, -0.05f, 0.05f), 0, speed + Uniform(rng, -0.05f, 0.05f)};
      w.omega = Uniform(rng, -0.2f, 0.2f);
      w.holdTime = Uniform(rng, 0.3f, 1.0f);
      w.holding = w.holdTime > 0.6f;
      w.holdAnchor = w.contactPoint;
      w.brakeTorque = i >= 2 ? 800.0f : 0.0f;
    }
    if (situation == Situation::Sliding) w.omega = v.body.linearVelocity.z / w.radius;
    switch (situation) {
      case Situation::Cruising:
        w.motorTorque = i >= 2 ? Uniform(rng, 0, 900) : 0.0f;
        break;
      case Situation::Braking:
        w.brakeTorque = Uniform(rng, 1500, 4000);
        break;
      case Situation::Standing:
        w.holdTime = Uniform(rng, 0.3f, 1.0f);
        w.holding = w.holdTime > 0.6f;
        w.holdAnchor = w.contactPoint + Vector3{0.001f, 0, -0.002f};
        w.brakeTorque = i >= 2 ? 500.0f : 0.0f;
        break;
      case Situation::InTheAir:
        w.motorTorque = Uniform(rng, -300, 300);
        w.brakeTorque = i < 2 ? Uniform(rng, 0, 50) : 0.0f;
        break;
      default:
        w.motorTorque = Uniform(rng, 0, 200);
        break;
    }
    v.wheels.push_back(w);
  }
  return v;
}

std::vector<WheelSolverWheel*> Pointers(Vehicle& v) {
  std::vector<WheelSolverWheel*> out;
  for (auto& w : v.wheels) out.push_back(&w);
  return out;
}

// Every output of a wheel, as bits; groundImpulse only when asked, since vehicles solved side by
// side stand on ground nothing pushes and do not sum it.
std::vector<uint32_t> Bits(const Vehicle& v, const WheelSolverResult& r, bool groundImpulse = false) {
  std::vector<uint32_t> out;
  auto add = [&out](float x) { out.push_back(std::bit_cast<uint32_t>(x)); };
  auto add3 = [&add](const Vector3& x) {
    add(x.x);
    add(x.y);
    add(x.z);
  };
  add3(r.linearImpulse);
  add3(r.angularImpulse);
  for (const auto& w : v.wheels) {
    add(w.grounded ? 1.0f : 0.0f);
    add(w.forwardSlip);
    add(w.sidewaysSlip);
    add(w.suspensionForce);
    add(w.compression);
    add(w.omega);
    add(w.holdTime);
    add(w.holding ? 1.0f : 0.0f);
    add(w.spinAngle);
    add3(w.holdAnchor);
    add3(w.forwardDir);
    add3(w.sidewaysDir);
    if (w.grounded) add3(w.hitPoint);
    if (groundImpulse) add3(w.groundImpulse);
  }
  return out;
}

TEST(VehicleWheelSolver, EveryWidthGivesEveryVehicleExactlyWhatTheReferenceGives) {
  const struct {
    Situation situation;
    const char* name;
  } cases[] = {{Situation::Cruising, "cruising"},        {Situation::Braking, "braking"},
               {Situation::Standing, "standing"},        {Situation::Landing, "landing"},
               {Situation::Sliding, "sliding"},          {Situation::InTheAir, "in the air"},
               {Situation::ThreeWheels, "three wheels"}, {Situation::OnAPlatform, "on a platform"},
               {Situation::SixWheels, "six wheels"}};
  std::mt19937 rng(20261223);
  constexpr float kDt = 0.02f;
  for (const auto& [situation, name] : cases) {
    for (const int substeps : {1, 20, 100}) {
      for (int trial = 0; trial < 20; ++trial) {
        // Mixed passes too: the last vehicle is cruising while the others are in the situation.
        Vehicle reference[4], alone[4], pair[4], four[4];
        for (int k = 0; k < 4; ++k) {
          reference[k] = MakeVehicle(k == 3 && trial % 2 ? Situation::Cruising : situation, rng);
          alone[k] = pair[k] = four[k] = reference[k];
        }
        // Three steps, so the state carried between steps (spin, hold, compression) is compared too.
        WheelSolverResult rr[4], ra[4], rp[4], rf[4];
        for (int step = 0; step < 3; ++step) {
          std::vector<WheelSolverWheel*> wr[4], wa[4], wp[4], wf[4];
          std::span<WheelSolverWheel* const> spans[4];
          const WheelSolverBody* bodies[4];
          for (int k = 0; k < 4; ++k) {
            wr[k] = Pointers(reference[k]);
            wa[k] = Pointers(alone[k]);
            wp[k] = Pointers(pair[k]);
            wf[k] = Pointers(four[k]);
            spans[k] = wf[k];
            bodies[k] = &four[k].body;
            rr[k] = VehicleWheelSolver::SolveReference(reference[k].body, wr[k], kDt, substeps);
            ra[k] = VehicleWheelSolver::Solve(alone[k].body, wa[k], kDt, substeps);
          }
          VehicleWheelSolver::SolvePair(pair[0].body, wp[0], pair[1].body, wp[1], kDt, substeps, rp[0],
                                        rp[1]);
          VehicleWheelSolver::SolvePair(pair[2].body, wp[2], pair[3].body, wp[3], kDt, substeps, rp[2],
                                        rp[3]);
          VehicleWheelSolver::SolveFour(bodies, spans, kDt, substeps, rf);
          for (int k = 0; k < 4; ++k) {
            const std::string where = std::string(name) + ", " + std::to_string(substeps) +
                                      " sub-steps, trial " + std::to_string(trial) + ", vehicle " +
                                      std::to_string(k) + ", step " + std::to_string(step);
            ASSERT_EQ(Bits(alone[k], ra[k], true), Bits(reference[k], rr[k], true)) << "alone: " << where;
            ASSERT_EQ(Bits(pair[k], rp[k]), Bits(reference[k], rr[k])) << "pair: " << where;
            ASSERT_EQ(Bits(four[k], rf[k]), Bits(reference[k], rr[k])) << "four: " << where;
          }
          // The bodies move on by what the wheels gave them, the same for all three.
          for (Vehicle* set : {reference, alone, pair, four})
            for (int k = 0; k < 4; ++k) {
              const WheelSolverResult& r = set == reference ? rr[k]
                                           : set == alone   ? ra[k]
                                           : set == pair    ? rp[k]
                                                            : rf[k];
              set[k].body.linearVelocity =
                  set[k].body.linearVelocity + r.linearImpulse * set[k].body.inverseMass;
            }
        }
      }
    }
  }
}

// The curve as the physics notes give it, worked out here on its own: a change to the solver's
// curve shows against it.
double CurveValue(const engine::WheelFrictionCurve& c, double x) {
  x = std::abs(x);
  if (x <= c.extremumSlip) {
    const double q = x / c.extremumSlip;
    return c.extremumValue * (2 * q - q * q);
  }
  if (x < c.asymptoteSlip) {
    const double p = (x - c.extremumSlip) / (c.asymptoteSlip - c.extremumSlip);
    return c.extremumValue + (c.asymptoteValue - c.extremumValue) * (3 * p * p - 2 * p * p * p);
  }
  return c.asymptoteValue;
}

// One wheel, one sub-step: the tyre's impulse is its curve at the slip, times the stiffness, times
// the load, against the slip, and scaled back onto the friction ellipse where both directions
// together ask for more than the tyre has. Curves with uneven knots and stiffnesses other than 1.
TEST(VehicleWheelSolver, OneTyreInOneSubstepPushesItsCurveTimesStiffnessTimesLoad) {
  const engine::WheelFrictionCurve forward{0.3f, 1.2f, 0.9f, 0.6f, 1.3f};
  const engine::WheelFrictionCurve sideways{0.25f, 1.1f, 0.6f, 0.7f, 0.9f};
  const struct {
    float sigma, alpha;  // the slips the wheel is set up to have
    const char* where;
  } rows[] = {
      {0.12f, 0.0f, "forward rise"},
      {-0.15f, 0.0f, "forward rise, driven"},
      {0.3f, 0.0f, "forward peak"},
      {0.45f, 0.0f, "forward fall, first quarter"},
      {0.75f, 0.0f, "forward fall, last quarter"},
      {0.95f, 0.0f, "forward asymptote"},
      {1.0f, 0.0f, "locked wheel"},
      {0.0f, 0.1f, "sideways rise"},
      {0.0f, -0.15f, "sideways rise, to the left"},
      {0.0f, 0.25f, "sideways peak"},
      {0.0f, 0.35f, "sideways fall"},
      {0.0f, 0.8f, "sideways asymptote, past 45 degrees"},
      {0.05f, 0.03f, "inside the ellipse"},
      {0.25f, 0.2f, "outside the ellipse, both rising"},
      {0.5f, -0.3f, "outside the ellipse, both falling"},
      {-0.2f, 0.3f, "outside the ellipse, driven and sliding"},
  };
  constexpr float kDt = 0.02f, kSpeed = 10;
  for (const auto& row : rows) {
    WheelSolverBody body;
    body.inverseMass = 1.0f / 1200;
    body.gravity = Vector3::Zero();  // the load is the spring's alone
    for (int i = 0; i < 3; ++i) body.inverseInertiaWorld.m[i * 5] = 1.0f / 1500;
    // Sideways velocity for the slip angle, a spin for the forward slip (braking: ground faster).
    body.linearVelocity = {std::tan(row.alpha) * (kSpeed + 1), 0, kSpeed};
    WheelSolverWheel w;
    w.radius = 0.35f;
    w.suspensionDistance = 0.3f;
    w.spring = 40000;
    w.damper = 4000;
    w.forwardFriction = forward;
    w.sidewaysFriction = sideways;
    w.top = {0, 0, 0};
    w.up = {0, 1, 0};
    w.forward = {0, 0, 1};
    w.hasContact = true;
    w.contactPoint = {0, -(w.radius + 0.1f), 0};
    const float surface = row.sigma >= 0 ? kSpeed * (1 - row.sigma) : kSpeed / (1 + row.sigma);
    w.omega = surface / w.radius;
    WheelSolverWheel* wheels[] = {&w};
    const WheelSolverResult r = VehicleWheelSolver::Solve(body, wheels, kDt, 1);

    SCOPED_TRACE(row.where);
    EXPECT_NEAR(w.forwardSlip, row.sigma, 1e-3f);
    EXPECT_NEAR(w.sidewaysSlip, row.alpha, 1e-3f);
    // The tyre's axes: forward along z, sideways along x (its right); the load along y.
    const double load = r.linearImpulse.y;
    ASSERT_NEAR(load, 40000.0 * (0.2 - 0.15) * kDt, 1e-3);
    EXPECT_NEAR(w.suspensionForce, load / kDt, 1e-2);
    const double valueX = CurveValue(forward, w.forwardSlip), valueY = CurveValue(sideways, w.sidewaysSlip);
    const double ex = valueX / forward.extremumValue, ey = valueY / sideways.extremumValue;
    const double back = std::max(1.0, std::sqrt(ex * ex + ey * ey));
    const double forceX = -std::copysign(valueX, w.forwardSlip) * forward.stiffness * load / back;
    const double forceY = -std::copysign(valueY, w.sidewaysSlip) * sideways.stiffness * load / back;
    EXPECT_NEAR(r.linearImpulse.z, forceX, 1e-5 * load);
    EXPECT_NEAR(r.linearImpulse.x, forceY, 1e-5 * load);
  }
}

// A held tyre stops the contact where it stands, but with no more than it grips at the peak of each
// curve: a body far too heavy to stop in one sub-step gets exactly that, against its motion.
TEST(VehicleWheelSolver, AHeldTyrePushesNoMoreThanItsGripAtThePeak) {
  const engine::WheelFrictionCurve forward{0.3f, 1.2f, 0.9f, 0.6f, 1.3f};
  const engine::WheelFrictionCurve sideways{0.25f, 1.1f, 0.6f, 0.7f, 0.9f};
  constexpr float kDt = 0.02f;
  WheelSolverBody body;
  body.inverseMass = 1e-6f;
  body.gravity = Vector3::Zero();
  for (int i = 0; i < 3; ++i) body.inverseInertiaWorld.m[i * 5] = 1e-8f;
  body.linearVelocity = {0.05f, 0, -0.1f};  // creeping back and to the right, slower than a hold lets go
  WheelSolverWheel w;
  w.radius = 0.35f;
  w.spring = 40000;
  w.forwardFriction = forward;
  w.sidewaysFriction = sideways;
  w.up = {0, 1, 0};
  w.forward = {0, 0, 1};
  w.hasContact = true;
  w.contactPoint = {0, -(w.radius + 0.1f), 0};
  w.brakeTorque = 500;
  w.holding = true;
  w.holdTime = 1;
  w.holdAnchor = w.contactPoint;
  WheelSolverWheel* wheels[] = {&w};
  const WheelSolverResult r = VehicleWheelSolver::Solve(body, wheels, kDt, 1);
  ASSERT_TRUE(w.holding);
  const double load = r.linearImpulse.y;
  ASSERT_NEAR(load, 40000.0 * (0.2 - 0.15) * kDt, 1e-3);
  EXPECT_NEAR(r.linearImpulse.z, forward.extremumValue * forward.stiffness * load, 1e-5 * load);
  EXPECT_NEAR(r.linearImpulse.x, -sideways.extremumValue * sideways.stiffness * load, 1e-5 * load);
}

// A tyre driven at speed into a kerb's edge meets it on a steep contact: the suspension closes at
// some 13 m/s along the contact's normal. The damper pushes no harder than at its valve speed, and
// the end of the travel takes only the speed along the suspension, so the speed the car drives in
// with is not turned upwards; a wheel landing flat on the end of its travel is still stopped dead.
TEST(VehicleWheelSolver, AKerbsEdgeAtSpeedIsMetByTheSpringAndACappedDamper) {
  constexpr float kDt = 0.02f, kEdge = 40.0f * 3.14159265f / 180.0f;
  constexpr float kValveSpeed = 2.0f;  // m/s
  const struct {
    float tilt;  // of the contact's normal towards the wheel, radians
    float dist;  // the plane's distance below the top of the travel, along the suspension
    float fall;  // the body's downward speed
    const char* where;
  } rows[] = {
      {kEdge, 0.05f, 0, "on a kerb's edge, within the travel"},
      {kEdge, -0.05f, 0, "on a kerb's edge, past the end of the travel"},
      {0, -0.05f, 6, "landing flat on the end of the travel"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.where);
    WheelSolverBody body;
    body.inverseMass = 1.0f / 1200;
    body.gravity = Vector3::Zero();    // the load is the spring's and the damper's alone
    body.centerOfMass = {0, 0.5f, 0};  // right above the wheel: the stop turns nothing
    for (int i = 0; i < 3; ++i) body.inverseInertiaWorld.m[i * 5] = 1.0f / 1500;
    body.linearVelocity = {0, -row.fall, 20};
    WheelSolverWheel w;
    w.radius = 0.35f;
    w.suspensionDistance = 0.3f;
    w.targetPosition = 0;
    w.spring = 40000;
    w.damper = 4000;
    w.top = {0, 0, 0};
    w.up = {0, 1, 0};
    w.forward = {0, 0, 1};
    w.hasContact = true;
    const Vector3 n{0, std::cos(row.tilt), -std::sin(row.tilt)};
    w.contactNormal = n;
    w.contactPoint = w.top - n * (w.radius + row.dist * n.y);
    // Rolling at the speed along the tilted plane, so the tyre pushes no slip force.
    const Vector3 along = (w.forward - n * Vector3::Dot(w.forward, n)).Normalized();
    w.omega = Vector3::Dot(body.linearVelocity, along) / w.radius;
    WheelSolverWheel* wheels[] = {&w};
    const WheelSolverResult r = VehicleWheelSolver::Solve(body, wheels, kDt, 1);
    ASSERT_TRUE(w.grounded);
    const float compression = std::min(w.suspensionDistance - row.dist, w.suspensionDistance);
    EXPECT_NEAR(w.compression, compression, 1e-4f);
    const float closing = std::max(Vector3::Dot(body.linearVelocity, n), -kValveSpeed);
    const float load = w.spring * compression - w.damper * closing / n.y;
    EXPECT_NEAR(w.suspensionForce, load, 1e-3f * load);
    const float vy = body.linearVelocity.y + r.linearImpulse.y * body.inverseMass;
    if (row.fall == 0) {
      // Nothing but the load lifts the car: no stop, and no tyre force up the tilted plane.
      EXPECT_NEAR(r.linearImpulse.y, load * kDt, 2e-3f * load * kDt);
    } else {
      EXPECT_GE(vy, 0.0f) << "the end of the travel stops the fall";
      EXPECT_LT(vy, load * kDt * body.inverseMass + 1e-3f);
    }
  }
}

// The situations above really reach the solver's rare paths: a case that never held, locked,
// bottomed out or left the ground would compare nothing of those paths.
TEST(VehicleWheelSolver, TheComparedSituationsReachTheRarePaths) {
  std::mt19937 rng(7);
  auto run = [&rng](Situation s) {
    Vehicle v = MakeVehicle(s, rng);
    const float vy = v.body.linearVelocity.y;
    std::vector<WheelSolverWheel*> w = Pointers(v);
    const WheelSolverResult r = VehicleWheelSolver::Solve(v.body, w, 0.02f, 100);
    return std::make_pair(v, vy + r.linearImpulse.y * v.body.inverseMass);
  };
  {
    auto [v, vy] = run(Situation::Standing);
    bool held = false;
    for (const auto& w : v.wheels) held = held || w.holding;
    EXPECT_TRUE(held) << "a standing vehicle holds";
  }
  {
    auto [v, vy] = run(Situation::Braking);
    bool slipping = false;
    for (const auto& w : v.wheels) slipping = slipping || w.forwardSlip > 0.3f;
    EXPECT_TRUE(slipping) << "hard brakes slip the tyres";
  }
  {
    auto [v, vy] = run(Situation::Landing);
    // Falling at 5-9 m/s with 2-5 cm to go: the springs alone cannot stop that within a step.
    EXPECT_GT(vy, -1.0f) << "the bottom-out stop takes the fall";
  }
  {
    auto [v, vy] = run(Situation::Sliding);
    bool past = false;
    for (const auto& w : v.wheels) past = past || std::abs(w.sidewaysSlip) > 0.79f;
    EXPECT_TRUE(past) << "sideways past 45 degrees";
  }
  {
    auto [v, vy] = run(Situation::OnAPlatform);
    bool held = false;
    for (const auto& w : v.wheels) held = held || w.holding;
    EXPECT_TRUE(held) << "a car carried along by its deck holds on it";
  }
  {
    auto [v, vy] = run(Situation::InTheAir);
    for (const auto& w : v.wheels) EXPECT_FALSE(w.grounded);
  }
}

}  // namespace
