/*
 * Packs vehicles' wheels into groups of lanes, runs the sub-step kernel on them and unpacks the
 * outcome, for one vehicle, a pair or four at a time. Each entry point keeps the same order:
 * reject bad input, clamp the sub-steps and derive `h`, fill the groups and body lanes, integrate,
 * then read the body's impulses from the sums and each wheel's state from its lane. Calls that do
 * not fit a wider form fall back from four to pairs, and from pairs to Solve. The functions share
 * no mutable state; the working data lives on the stack and the caller's wheels carry what
 * persists between steps.
 */
#include "engine/physics/VehicleWheelSolver.h"

#include <algorithm>

#include "engine/physics/VehicleWheelSolverKernel.h"
#include "engine/physics/VehicleWheelSolverPacking.h"

namespace engine {
namespace {

using namespace wheel_solver;

constexpr size_t kMaxWheels = 16;  // anything past this is ignored rather than allocated for
// 16 wheels in lanes of four make 4 groups, which is why the switches below end at four.
constexpr int kMaxGroups = static_cast<int>(kMaxWheels) / lanes::kWidth;

// The sub-step loops, built once more for processors with AVX2 and picked when the program loads
// (docs/physics.md, "Performance"). No fused multiply-add is used, so both builds give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__)
#define ZAVRIN_WHEEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZAVRIN_WHEEL_CLONES
#endif

ZAVRIN_WHEEL_CLONES
void RunSubsteps(Group<lanes::F>* groups, int groupCount, BodyLanes<lanes::F>& body, float h, float dt,
                 int substeps, StepSums<lanes::F>& sums) {
  // The group count becomes a template argument, so the kernel's loops over groups have a fixed
  // length. The callers pass 1 to 4, so the default case means four.
  switch (groupCount) {
    case 1:
      Integrate<lanes::F, 1>(groups, body, h, dt, substeps, sums);
      break;
    case 2:
      Integrate<lanes::F, 2>(groups, body, h, dt, substeps, sums);
      break;
    case 3:
      Integrate<lanes::F, 3>(groups, body, h, dt, substeps, sums);
      break;
    default:
      Integrate<lanes::F, 4>(groups, body, h, dt, substeps, sums);
      break;
  }
}

// Each pair of vehicles fills one eight-lane group, so no group count is needed here.
ZAVRIN_WHEEL_CLONES
void RunTwoPairSubsteps(Group<lanes::F8>* groups, BodyLanes<lanes::F8>* bodies, float h, float dt,
                        int substeps, StepSums<lanes::F8>* sums) {
  IntegrateTwo(groups, bodies, h, dt, substeps, sums);
}

ZAVRIN_WHEEL_CLONES
void RunPairSubsteps(Group<lanes::F8>& group, BodyLanes<lanes::F8>& body, float h, float dt, int substeps,
                     StepSums<lanes::F8>& sums) {
  Integrate<lanes::F8, 1>(&group, body, h, dt, substeps, sums);
}

// One wheel per value: the kernel at its plainest, for comparing the others with. Built for the
// baseline target only; its speed does not matter.
void RunReferenceSubsteps(Group<float>* wheels, int groupCount, BodyLanes<float>& body, float h, float dt,
                          int substeps, StepSums<float>& sums) {
  // `groupCount` still counts fours while each group here holds one wheel, hence the factor: five
  // wheels give a count of 2 and run as 8 single-wheel groups. The kernel's Push insists on a
  // multiple of four so that it can add the lanes in the same order as the wide forms.
  switch (groupCount) {
    case 1:
      Integrate<float, 1 * kHalf>(wheels, body, h, dt, substeps, sums);
      break;
    case 2:
      Integrate<float, 2 * kHalf>(wheels, body, h, dt, substeps, sums);
      break;
    case 3:
      Integrate<float, 3 * kHalf>(wheels, body, h, dt, substeps, sums);
      break;
    default:
      Integrate<float, 4 * kHalf>(wheels, body, h, dt, substeps, sums);
      break;
  }
}

// Zero or negative counts become 1, which keeps the division for `h` valid; the upper bound limits
// the time one call can take.
int ClampSubsteps(int substeps) { return std::clamp(substeps, 1, 1000); }

}  // namespace

// Wheels past kMaxWheels are neither read nor written. The body comes by value and the kernel
// works on its own copy, so the caller must apply the returned impulses itself.
WheelSolverResult VehicleWheelSolver::Solve(WheelSolverBody body, std::span<WheelSolverWheel* const> wheels,
                                            float dt, int substeps) {
  // Written as a negation so that a NaN step is turned away too; the wheels then keep their old
  // state and results.
  if (wheels.empty() || !(dt > 0)) return {Vector3::Zero(), Vector3::Zero()};
  substeps = ClampSubsteps(substeps);
  const float h = dt / static_cast<float>(substeps);
  const size_t count = std::min(wheels.size(), kMaxWheels);
  // Rounds up: 6 wheels give (6 + 3) / 4 = 2 groups.
  const int groupCount = static_cast<int>((count + lanes::kWidth - 1) / lanes::kWidth);
  // Asked once over all counted wheels, so that every group gets the same answer however the
  // wheels are split.
  const bool driven = Driven(wheels, count);

  // Only the groups in use are cleared: a group is a few kilobytes.
  Group<lanes::F> groups[kMaxGroups];
  // The last group may be partly filled: with 6 wheels, group 1 starts at wheel 4 and gets min(4,
  // 2) = 2 of them.
  for (int gi = 0; gi < groupCount; ++gi) {
    const size_t from = static_cast<size_t>(gi) * lanes::kWidth;
    ClearResults(groups[gi]);
    SetWheels(groups[gi], 0, wheels.subspan(from, std::min<size_t>(lanes::kWidth, count - from)), body, h, dt,
              driven);
  }

  BodyLanes<lanes::F> lanesBody;
  SetBody(lanesBody, 0, body, h);
  // Needs no initial value: Integrate zeroes the sums first, and they stay zero when all wheels
  // are in the air.
  StepSums<lanes::F> sums;
  RunSubsteps(groups, groupCount, lanesBody, h, dt, substeps, sums);
  // The wheels pushed the body through its velocities by exactly these sums.
  const WheelSolverResult result = PackedResult(sums, 0);

  // The inverse of the packing above: wheel 5 comes back from lane 1 of group 1.
  for (size_t i = 0; i < count; ++i)
    GetWheel(groups[i / lanes::kWidth], static_cast<int>(i % lanes::kWidth), *wheels[i], body, h, dt);
  return result;
}

WheelSolverResult VehicleWheelSolver::SolveReference(WheelSolverBody body,
                                                     std::span<WheelSolverWheel* const> wheels, float dt,
                                                     int substeps) {
  if (wheels.empty() || !(dt > 0)) return {Vector3::Zero(), Vector3::Zero()};
  substeps = ClampSubsteps(substeps);
  const float h = dt / static_cast<float>(substeps);
  const size_t count = std::min(wheels.size(), kMaxWheels);
  const int groupCount = static_cast<int>((count + lanes::kWidth - 1) / lanes::kWidth);
  const bool driven = Driven(wheels, count);

  // Wheel i in lane i % 4 of its four, and the lanes left over as Solve has them.
  Group<float> lanesAlone[kMaxWheels];
  // Runs over whole fours, not just `count`, since the kernel sums four lanes at a time. For i = 5
  // the span starts at wheel 4 and lane 1 of it is taken.
  for (int i = 0; i < groupCount * kHalf; ++i) {
    const size_t from = static_cast<size_t>(i / kHalf) * lanes::kWidth;
    ClearResults(lanesAlone[i]);
    SetWheels(lanesAlone[i], i % kHalf, wheels.subspan(from, std::min<size_t>(lanes::kWidth, count - from)),
              body, h, dt, driven);
  }
  BodyLanes<float> plainBody;
  SetBody(plainBody, 0, body, h);
  StepSums<float> sums;
  RunReferenceSubsteps(lanesAlone, groupCount, plainBody, h, dt, substeps, sums);
  const WheelSolverResult result = PackedResult(sums, 0);
  for (size_t i = 0; i < count; ++i) GetWheel(lanesAlone[i], 0, *wheels[i], body, h, dt);
  return result;
}

bool VehicleWheelSolver::PairsPay() {
#if defined(__x86_64__) && defined(__GNUC__)
  // Asks the processor the program runs on, once; later calls reuse the answer.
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
  // Kept apart per vehicle, so that driving one does not decide whether the other's wheels may
  // hold. The full sizes are usable because Pairable has capped them at four.
  const bool drivenA = Driven(wheelsA, wheelsA.size()), drivenB = Driven(wheelsB, wheelsB.size());
  ClearResults(group);
  SetWheels(group, 0, wheelsA, bodyA, h, dt, drivenA);
  SetWheels(group, kHalf, wheelsB, bodyB, h, dt, drivenB);
  SetBody(lanesBody, 0, bodyA, h);
  SetBody(lanesBody, kHalf, bodyB, h);
}

// Vehicle A is read from lanes 0-3 and B from lanes 4-7, as SetPair laid them out.
void GetPair(const Group<lanes::F8>& group, const StepSums<lanes::F8>& sums, const WheelSolverBody& bodyA,
             std::span<WheelSolverWheel* const> wheelsA, const WheelSolverBody& bodyB,
             std::span<WheelSolverWheel* const> wheelsB, float h, float dt, WheelSolverResult& resultA,
             WheelSolverResult& resultB) {
  resultA = PackedResult(sums, 0);
  resultB = PackedResult(sums, kHalf);
  for (size_t i = 0; i < wheelsA.size(); ++i) GetWheel(group, static_cast<int>(i), *wheelsA[i], bodyA, h, dt);
  for (size_t i = 0; i < wheelsB.size(); ++i)
    GetWheel(group, kHalf + static_cast<int>(i), *wheelsB[i], bodyB, h, dt);
}

// A vehicle must fit one half of an eight-lane group, so it needs one to four wheels.
bool Pairable(std::span<WheelSolverWheel* const> wheels) {
  return !wheels.empty() && wheels.size() <= VehicleWheelSolver::kMaxPairWheels;
}

}  // namespace

void VehicleWheelSolver::SolvePair(const WheelSolverBody& bodyA, std::span<WheelSolverWheel* const> wheelsA,
                                   const WheelSolverBody& bodyB, std::span<WheelSolverWheel* const> wheelsB,
                                   float dt, int substeps, WheelSolverResult& resultA,
                                   WheelSolverResult& resultB) {
  // One unfit vehicle sends both through Solve, which copes with empty spans, longer ones and a
  // bad step: a six-wheeler beside a car is solved alone, and so is the car.
  if (!Pairable(wheelsA) || !Pairable(wheelsB) || !(dt > 0)) {
    resultA = Solve(bodyA, wheelsA, dt, substeps);
    resultB = Solve(bodyB, wheelsB, dt, substeps);
    return;
  }
  substeps = ClampSubsteps(substeps);
  const float h = dt / static_cast<float>(substeps);
  Group<lanes::F8> group;
  BodyLanes<lanes::F8> lanesBody;
  SetPair(group, lanesBody, bodyA, wheelsA, bodyB, wheelsB, h, dt);
  StepSums<lanes::F8> sums;
  // The shortcut for airborne wheels applies only if both vehicles are off the ground; otherwise
  // the airborne one goes through the full sub-steps, where its lanes carry no load.
  RunPairSubsteps(group, lanesBody, h, dt, substeps, sums);
  GetPair(group, sums, bodyA, wheelsA, bodyB, wheelsB, h, dt, resultA, resultB);
}

void VehicleWheelSolver::SolveFour(const WheelSolverBody* const bodies[4],
                                   const std::span<WheelSolverWheel* const> wheels[4], float dt, int substeps,
                                   WheelSolverResult results[4]) {
  // All four must qualify before anything is packed. If only vehicle 0 is unfit, SolvePair still
  // runs 2 and 3 side by side, as it tests its own two again.
  for (int k = 0; k < 4; ++k) {
    if (!Pairable(wheels[k]) || !(dt > 0)) {
      SolvePair(*bodies[0], wheels[0], *bodies[1], wheels[1], dt, substeps, results[0], results[1]);
      SolvePair(*bodies[2], wheels[2], *bodies[3], wheels[3], dt, substeps, results[2], results[3]);
      return;
    }
  }
  substeps = ClampSubsteps(substeps);
  const float h = dt / static_cast<float>(substeps);
  Group<lanes::F8> groups[2];
  BodyLanes<lanes::F8> lanesBodies[2];
  // Group 0 holds vehicles 0 and 1, group 1 holds 2 and 3; the unpacking below must use the same
  // mapping.
  for (int p = 0; p < 2; ++p)
    SetPair(groups[p], lanesBodies[p], *bodies[2 * p], wheels[2 * p], *bodies[2 * p + 1], wheels[2 * p + 1],
            h, dt);
  StepSums<lanes::F8> sums[2];
  // If either pair has a wheel that may hold, both run the loop with holds.
  RunTwoPairSubsteps(groups, lanesBodies, h, dt, substeps, sums);
  for (int p = 0; p < 2; ++p)
    GetPair(groups[p], sums[p], *bodies[2 * p], wheels[2 * p], *bodies[2 * p + 1], wheels[2 * p + 1], h, dt,
            results[2 * p], results[2 * p + 1]);
}

}  // namespace engine
