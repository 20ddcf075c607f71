// The wheel solver on its own: vehicles solved side by side (two or four in one pass) must get
// exactly what each gets when solved alone, in every situation a wheel can be in.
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
  if (situation == Situation::Standing) {
    v.body.linearVelocity = {Uniform(rng, -0.02f, 0.02f), 0, speed};
    v.body.angularVelocity = v.body.angularVelocity * 0.01f;
  }
  if (situation == Situation::Landing) v.body.linearVelocity.y = Uniform(rng, -9, -5);
  if (situation == Situation::Sliding)
    v.body.linearVelocity = {Uniform(rng, 12, 20), 0, std::min(speed * 0.3f, 8.0f)};

  const int count = situation == Situation::ThreeWheels ? 3 : 4;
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
    const float x = i % 2 == 0 ? -0.8f : 0.8f, z = i < 2 ? 1.3f : -1.3f;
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

// Every output of a wheel, as bits; groundImpulse is left out, since vehicles solved side by side
// stand on ground nothing pushes and do not sum it.
std::vector<uint32_t> Bits(const Vehicle& v, const WheelSolverResult& r) {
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
  }
  return out;
}

TEST(VehicleWheelSolver, SideBySideGivesEveryVehicleExactlyWhatItGetsAlone) {
  const struct {
    Situation situation;
    const char* name;
  } cases[] = {{Situation::Cruising, "cruising"},       {Situation::Braking, "braking"},
               {Situation::Standing, "standing"},       {Situation::Landing, "landing"},
               {Situation::Sliding, "sliding"},         {Situation::InTheAir, "in the air"},
               {Situation::ThreeWheels, "three wheels"}};
  std::mt19937 rng(20261223);
  constexpr float kDt = 0.02f;
  for (const auto& [situation, name] : cases) {
    for (const int substeps : {1, 20, 100}) {
      for (int trial = 0; trial < 20; ++trial) {
        // Mixed passes too: the last vehicle is cruising while the others are in the situation.
        Vehicle alone[4], pair[4], four[4];
        for (int k = 0; k < 4; ++k) {
          alone[k] = MakeVehicle(k == 3 && trial % 2 ? Situation::Cruising : situation, rng);
          pair[k] = four[k] = alone[k];
        }
        // Three steps, so the state carried between steps (spin, hold, compression) is compared too.
        WheelSolverResult ra[4], rp[4], rf[4];
        for (int step = 0; step < 3; ++step) {
          std::vector<WheelSolverWheel*> wa[4], wp[4], wf[4];
          std::span<WheelSolverWheel* const> spans[4];
          const WheelSolverBody* bodies[4];
          for (int k = 0; k < 4; ++k) {
            wa[k] = Pointers(alone[k]);
            wp[k] = Pointers(pair[k]);
            wf[k] = Pointers(four[k]);
            spans[k] = wf[k];
            bodies[k] = &four[k].body;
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
            ASSERT_EQ(Bits(pair[k], rp[k]), Bits(alone[k], ra[k])) << "pair: " << where;
            ASSERT_EQ(Bits(four[k], rf[k]), Bits(alone[k], ra[k])) << "four: " << where;
          }
          // The bodies move on by what the wheels gave them, the same for all three.
          for (Vehicle* set : {alone, pair, four})
            for (int k = 0; k < 4; ++k) {
              const WheelSolverResult& r = set == alone ? ra[k] : set == pair ? rp[k] : rf[k];
              set[k].body.linearVelocity =
                  set[k].body.linearVelocity + r.linearImpulse * set[k].body.inverseMass;
            }
        }
      }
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
    auto [v, vy] = run(Situation::InTheAir);
    for (const auto& w : v.wheels) EXPECT_FALSE(w.grounded);
  }
}

}  // namespace
