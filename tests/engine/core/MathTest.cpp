/*
 * Checks the engine's math types against values worked out by hand, and with them the conventions
 * other code relies on: x right, y up, z forward, angles in degrees, column-major matrices. Most
 * tests fill a table whose results are computed as the table is built, then walk it with a trace
 * that names the failing row. The helpers at the top compare with a tolerance and print both
 * values on failure. Plain equality is kept for results that must be exact. Later sections build
 * on earlier ones, so a fault in vectors or quaternions also shows up in the matrix and bounds
 * tests.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ray.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {
namespace {

// Sine and cosine of 45 degrees, and so each component of a unit vector lying halfway between two
// axes.
constexpr float kHalfSqrt2 = 0.70710678f;

// Judges the largest of the three component gaps, not the distance between the points, so a result
// that is off by just under the tolerance on every axis still passes. Returning an AssertionResult
// lets EXPECT_TRUE print the vectors instead of a bare false.
testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  const float error =
      std::fmax(std::fabs(actual.x - expected.x),
                std::fmax(std::fabs(actual.y - expected.y), std::fabs(actual.z - expected.z)));
  if (error <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << fmt::format("got ({}, {}, {}), expected ({}, {}, {})", actual.x,
                                                    actual.y, actual.z, expected.x, expected.y, expected.z);
}

// The tolerance applies to each component separately, as in the Vector3 overload.
testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tolerance = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << fmt::format("got ({}, {}), expected ({}, {})", actual.x, actual.y,
                                                    expected.x, expected.y);
}

// q and -q are the same rotation, so either sign matches.
testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolerance = 1e-5f) {
  // Arrays let one loop treat the four components alike, in the order x, y, z, w, which the
  // failure message uses too.
  const float a[4] = {actual.x, actual.y, actual.z, actual.w};
  const float e[4] = {expected.x, expected.y, expected.z, expected.w};
  // The largest gap to the expected value and the largest gap to its negation. For (0, 0, 0, 1)
  // against (0, 0, 0, -1) they end as 2 and 0, so the pair matches.
  float same = 0.0f, flipped = 0.0f;
  for (int i = 0; i < 4; ++i) {
    same = std::fmax(same, std::fabs(a[i] - e[i]));
    flipped = std::fmax(flipped, std::fabs(a[i] + e[i]));
  }
  // One sign has to fit all four components at once. Taking the smaller gap per component inside
  // the loop would accept quaternions with mixed signs, which are other rotations.
  if (std::fmin(same, flipped) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << fmt::format("got ({}, {}, {}, {}), expected ({}, {}, {}, {})", a[0],
                                                    a[1], a[2], a[3], e[0], e[1], e[2], e[3]);
}

// Stops at the first element out of tolerance and names its storage index, which runs down the
// columns: 12 is row 0, column 3. There is no default tolerance, so each caller has to choose one.
testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(actual.m[i] - expected.m[i]) > tolerance)
      return testing::AssertionFailure()
             << fmt::format("m[{}] is {}, expected {}", i, actual.m[i], expected.m[i]);
  return testing::AssertionSuccess();
}

// |a - b| in degrees, the short way round the circle.
float AngularGap(float a, float b) {
  // fmod keeps the sign of its first argument, so the result lies strictly between -360 and 360
  // and one correction by a full turn is enough. For 359.99 against 0 it gives 359.99, then -0.01,
  // and the gap is 0.01.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return std::fabs(d);
}

// Holds a finished result, not a call, so the function under test has run before the loop starts.
// The text is all that identifies the row when it fails.
struct ScalarCase {
  const char* what;
  float actual;
  float expected;
};

// The tolerance is absolute and shared by the whole table, so the largest values decide it.
// Neighbouring floats near 360 are about 3e-5 apart, which is why the tables of angles pass 1e-4.
void CheckScalars(const std::vector<ScalarCase>& cases, float tolerance) {
  for (const ScalarCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.actual, c.expected, tolerance);
  }
}

// The vector counterpart of ScalarCase, also filled with results that are already computed.
struct Vector3Case {
  const char* what;
  Vector3 actual;
  Vector3 expected;
};

// The default suits components of about unit size; a table with much larger results would need to
// pass its own tolerance.
void CheckVectors(const std::vector<Vector3Case>& cases, float tolerance = 1e-5f) {
  for (const Vector3Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Near(c.actual, c.expected, tolerance));
  }
}

// --- Mathf ---------------------------------------------------------------------------------------

TEST(MathScalar, ApproximatelyIsRelativeWithADenormalFloor) {
  // Used as the unit for the rows near zero, where the allowed gap is a fixed number of these
  // steps instead of a share of the values.
  const float eps = Mathf::Epsilon;
  struct Case {
    float a, b;
    bool expected;
    const char* what;
  };
  // The allowed gap is a millionth of the larger magnitude, but at least eight times Epsilon.
  // Against zero the relative part is a millionth of the gap itself, so it can't let any value
  // through; only the floor can. Seven steps pass, while eight equal the floor and fail because
  // the comparison is strict.
  const std::vector<Case> cases = {
      {1.0f, 1.0000001f, true, "one ulp apart at 1"},
      {1.0f, 1.000002f, false, "2e-6 exceeds a millionth of 1"},
      {1000.0f, 1000.0005f, true, "threshold grows with magnitude to 1e-3"},
      {1000.0f, 1000.002f, false, "but not to 2e-3"},
      {-1000.0f, -1000.0005f, true, "magnitudes, not signed values"},
      {0.0f, 0.0f, true, "equal zeros"},
      {0.0f, 7.0f * eps, true, "seven denormals from zero"},
      {0.0f, 8.0f * eps, false, "eight denormals is not strictly below the floor"},
      {0.0f, 1e-30f, false, "near zero only the denormal floor applies"},
      {1.0f, -1.0f, false, "opposite signs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected);
    // The swapped call catches a threshold taken from the first argument alone instead of from the
    // larger of the two.
    EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
  }
  // Epsilon is the smallest positive float: half of it rounds to zero.
  static_assert(Mathf::Epsilon > 0.0f && Mathf::Epsilon / 2.0f == 0.0f);
}

// Halves go to the even neighbour, so 0.5, 1.5 and 2.5 give 0, 2 and 2. The standard std::round
// moves halves away from zero and would give 1, 2 and 3.
TEST(MathScalar, RoundHalvesToEvenAndIntConversions) {
  struct Case {
    float x, round;
    int roundInt, floorInt, ceilInt;
  };
  const std::vector<Case> cases = {
      {0.5f, 0.0f, 0, 0, 1},       // half down to even 0
      {1.5f, 2.0f, 2, 1, 2},       // half up to even 2
      {2.5f, 2.0f, 2, 2, 3},       // half down to even 2
      {-0.5f, 0.0f, 0, -1, 0},     // negative half to 0
      {-1.5f, -2.0f, -2, -2, -1},  // negative half to even -2
      {-2.5f, -2.0f, -2, -3, -2},  // negative half to even -2
      {2.4999f, 2.0f, 2, 2, 3},    // just below a half
      {2.6f, 3.0f, 3, 2, 3},       // above a half
      {-2.6f, -3.0f, -3, -3, -2},  // negative above a half
      {7.0f, 7.0f, 7, 7, 7},       // integers unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // Rounding -0.5 may give negative zero. EXPECT_EQ compares with ==, for which -0.0 and 0.0 are
    // equal, so the row can say 0.
    EXPECT_EQ(Mathf::Round(c.x), c.round);
    EXPECT_EQ(Mathf::RoundToInt(c.x), c.roundInt);
    // The negative rows matter here: a plain cast to int cuts toward zero and would turn -2.6 into
    // -2, where the floor is -3.
    EXPECT_EQ(Mathf::FloorToInt(c.x), c.floorInt);
    EXPECT_EQ(Mathf::CeilToInt(c.x), c.ceilInt);
  }
}

// Repeat has to give a result from 0 up to the length even for negative input: -10 in 360 is 350,
// while fmod alone would leave -10. PingPong runs up and back over twice the length: 4.5 with
// length 2 is 0.5 into the second lap, and -1 is the same place as 3, which is 1 on the way back.
TEST(MathScalar, WrappingAndAngleHelpers) {
  // The angle functions work on the short difference. From 10 to 350 that is -20, not 340, so a
  // quarter of the way is 10 - 5 = 5. LerpAngle adds to its start without wrapping and may return
  // 360, while MoveTowardsAngle returns the target as given on arrival, 10 and not 370.
  CheckScalars(
      {
          {"Repeat(370, 360)", Mathf::Repeat(370.0f, 360.0f), 10.0f},
          {"Repeat(-10, 360)", Mathf::Repeat(-10.0f, 360.0f), 350.0f},
          {"Repeat(720, 360)", Mathf::Repeat(720.0f, 360.0f), 0.0f},
          {"Repeat(-0.5, 2)", Mathf::Repeat(-0.5f, 2.0f), 1.5f},
          {"PingPong(3, 2) on the way back", Mathf::PingPong(3.0f, 2.0f), 1.0f},
          {"PingPong(4.5, 2) second lap", Mathf::PingPong(4.5f, 2.0f), 0.5f},
          {"PingPong(1.5, 2) first leg", Mathf::PingPong(1.5f, 2.0f), 1.5f},
          {"PingPong(-1, 2)", Mathf::PingPong(-1.0f, 2.0f), 1.0f},
          {"DeltaAngle(10, 350) goes back across 0", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
          {"DeltaAngle(350, 10) goes forward across 0", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
          {"DeltaAngle(0, 180) is +180", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
          {"DeltaAngle(0, -180) is +180 too", Mathf::DeltaAngle(0.0f, -180.0f), 180.0f},
          {"DeltaAngle(0, 181)", Mathf::DeltaAngle(0.0f, 181.0f), -179.0f},
          {"DeltaAngle(1080, 90) ignores whole turns", Mathf::DeltaAngle(1080.0f, 90.0f), 90.0f},
          {"LerpAngle(350, 10, 0.5) not wrapped", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
          {"LerpAngle(10, 350, 0.25)", Mathf::LerpAngle(10.0f, 350.0f, 0.25f), 5.0f},
          {"LerpAngle clamps t", Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f},
          {"MoveTowardsAngle(350, 10, 5) across 0", Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
          {"MoveTowardsAngle(350, 10, 30) arrives", Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
          {"MoveTowardsAngle(10, 340, 5) goes down", Mathf::MoveTowardsAngle(10.0f, 340.0f, 5.0f), 5.0f},
      },
      1e-4f);
}

// The empty range has to be caught before dividing, since (5 - 5) / (5 - 5) is not a number. A
// reversed range needs no special case: (12 - 20) / (10 - 20) is 0.8.
TEST(MathScalar, InterpolationAndClamping) {
  // SmoothStep at a quarter is 3 * 0.0625 - 2 * 0.015625 = 0.15625 of the way, so 1.5625 out of
  // 10. Sign treats both zeros as positive, so it has to compare with zero and not read the sign
  // bit.
  CheckScalars(
      {
          {"Lerp clamps above", Mathf::Lerp(0.0f, 10.0f, 1.5f), 10.0f},
          {"Lerp clamps below", Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f},
          {"LerpUnclamped extrapolates", Mathf::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f},
          {"LerpUnclamped backwards", Mathf::LerpUnclamped(2.0f, 4.0f, -1.0f), 0.0f},
          {"InverseLerp midway", Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
          {"InverseLerp clamps", Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f},
          {"InverseLerp reversed range", Mathf::InverseLerp(20.0f, 10.0f, 12.0f), 0.8f},
          {"InverseLerp empty range", Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f},
          {"MoveTowards steps", Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
          {"MoveTowards does not overshoot", Mathf::MoveTowards(0.0f, 10.0f, 30.0f), 10.0f},
          {"MoveTowards downwards", Mathf::MoveTowards(5.0f, -5.0f, 2.0f), 3.0f},
          {"SmoothStep eases", Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f},
          {"SmoothStep clamps", Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f},
          {"Clamp with int bounds picks float", Mathf::Clamp(5.5f, 0, 3), 3.0f},
          {"Clamp ints", static_cast<float>(Mathf::Clamp(-1, 0, 3)), 0.0f},
          {"Clamp01", Mathf::Clamp01(1.2f), 1.0f},
          {"Sign(0) is 1", Mathf::Sign(0.0f), 1.0f},
          {"Sign(-0) is 1", Mathf::Sign(-0.0f), 1.0f},
          {"Sign(-3)", Mathf::Sign(-3.0f), -1.0f},
          {"Deg2Rad", 180.0f * Mathf::Deg2Rad, 3.14159265f},
          {"Rad2Deg", Mathf::PI * 0.5f * Mathf::Rad2Deg, 90.0f},
      },
      1e-5f);
  // Integer overloads must stay integers, and mixed calls must not be ambiguous.
  static_assert(std::is_same_v<decltype(Mathf::Clamp(5, 0, 3)), int>);
  static_assert(std::is_same_v<decltype(Mathf::Max(2.0f, 1)), float>);
  // Evaluated by the compiler, so these functions must stay constexpr and a wrong result stops the
  // build instead of failing a test.
  static_assert(Mathf::Clamp(5, 0, 3) == 3 && Mathf::Abs(-4) == 4 && Mathf::Min(2, -7) == -7);
}

// --- Vectors -------------------------------------------------------------------------------------

TEST(MathVector, ScalarResultsFollowTheAxisConventions) {
  // The cutoff for Angle applies to the product of the two lengths. A vector of length 1e-8
  // against a unit vector is well above 1e-15, although its squared length of 1e-16 is not, so
  // testing squares would wrongly return 0. SignedAngle takes its sign from the cross product
  // against the axis: Forward x Right is Up, so turning right about Up is positive and about Down
  // negative.
  CheckScalars(
      {
          {"Angle(Forward, Right)", Vector3::Angle(Vector3::Forward(), Vector3::Right()), 90.0f},
          {"Angle(Forward, Back)", Vector3::Angle(Vector3::Forward(), Vector3::Back()), 180.0f},
          {"Angle((1,0,0), (1,1,0))", Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45.0f},
          {"Angle ignores lengths", Vector3::Angle({2, 0, 0}, {0, 0, -5}), 90.0f},
          {"Angle(v, v) is exactly tiny", Vector3::Angle({0.3f, 0.4f, 0.5f}, {0.3f, 0.4f, 0.5f}), 0.0f},
          {"Angle with zero", Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f},
          {"Angle of a short vector above 1e-15", Vector3::Angle({1e-8f, 0, 0}, Vector3::Up()), 90.0f},
          {"Angle below the 1e-15 length product", Vector3::Angle({1e-16f, 0, 0}, Vector3::Up()), 0.0f},
          {"SignedAngle(Forward, Right, Up) turning right",
           Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f},
          {"SignedAngle(Forward, Left, Up) turning left",
           Vector3::SignedAngle(Vector3::Forward(), Vector3::Left(), Vector3::Up()), -90.0f},
          {"SignedAngle about Down flips",
           Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90.0f},
          {"SignedAngle(Right, Forward, Up)",
           Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90.0f},
          {"SignedAngle of equal vectors",
           Vector3::SignedAngle(Vector3::Forward(), Vector3::Forward(), Vector3::Up()), 0.0f},
          {"Magnitude((2,3,6))", Vector3{2, 3, 6}.Magnitude(), 7.0f},
          {"Distance", Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f},
          {"Vector2 Angle", Vector2::Angle({1, 0}, {0, 1}), 90.0f},
          {"Vector2 Angle opposite", Vector2::Angle({1, 0}, {-1, 0}), 180.0f},
          {"Vector2 SignedAngle counter-clockwise", Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f},
          {"Vector2 SignedAngle clockwise", Vector2::SignedAngle({1, 0}, {1, -1}), -45.0f},
      },
      1e-4f);
}

// Zero lengths are the edge cases here: projecting onto a zero vector gives zero, and MoveTowards
// from a point to itself must return that point without dividing by the distance.
TEST(MathVector, Vector3Operations) {
  // Cross of (1,2,3) and (4,5,6) is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Project
  // divides by the squared length of the normal, so for (0,2,0) the factor is 2 / 4 and the result
  // (0,1,0). Reflect takes away twice the part along the normal, and so expects that normal to
  // have unit length.
  CheckVectors({
      {"Cross(Right, Up) = Forward", Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward()},
      {"Cross(Up, Forward) = Right", Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right()},
      {"Cross(Forward, Right) = Up", Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up()},
      {"Cross((1,2,3),(4,5,6))", Vector3::Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}},
      {"Normalized", Vector3{3, 4, 0}.Normalized(), {0.6f, 0.8f, 0}},
      {"Normalized below 1e-5 is zero", Vector3{1e-6f, 0, 0}.Normalized(), Vector3::Zero()},
      {"Normalized just above 1e-5", Vector3{0, 2e-5f, 0}.Normalized(), Vector3::Up()},
      {"Project onto a non-unit normal", Vector3::Project({1, 1, 0}, {0, 2, 0}), {0, 1, 0}},
      {"Project onto zero", Vector3::Project({1, 1, 0}, Vector3::Zero()), Vector3::Zero()},
      {"ProjectOnPlane", Vector3::ProjectOnPlane({1, 1, 0}, Vector3::Up()), {1, 0, 0}},
      {"Reflect off the ground", Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}},
      {"Scale", Vector3::Scale({1, 2, 3}, {2, 3, 4}), {2, 6, 12}},
      {"Min", Vector3::Min({1, 5, 3}, {4, 2, 6}), {1, 2, 3}},
      {"Max", Vector3::Max({1, 5, 3}, {4, 2, 6}), {4, 5, 6}},
      {"ClampMagnitude shortens", Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}},
      {"ClampMagnitude keeps short vectors", Vector3::ClampMagnitude({3, 4, 0}, 10.0f), {3, 4, 0}},
      {"MoveTowards steps", Vector3::MoveTowards(Vector3::Zero(), {10, 0, 0}, 3.0f), {3, 0, 0}},
      {"MoveTowards arrives", Vector3::MoveTowards(Vector3::Zero(), {1, 0, 0}, 3.0f), {1, 0, 0}},
      {"MoveTowards already there", Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 0.0f), {1, 1, 1}},
      {"Lerp midway", Vector3::Lerp(Vector3::Zero(), {10, 20, 30}, 0.5f), {5, 10, 15}},
      {"Lerp clamps", Vector3::Lerp(Vector3::Zero(), {10, 20, 30}, 2.0f), {10, 20, 30}},
      {"LerpUnclamped", Vector3::LerpUnclamped(Vector3::Zero(), {10, 20, 30}, -0.5f), {-5, -10, -15}},
      {"scalar on the left", 2.0f * Vector3{1, 2, 3}, {2, 4, 6}},
      {"divide and negate", -(Vector3{2, 4, 6} / 2.0f), {-1, -2, -3}},
      {"Vector4 XYZ", Vector4{1, 2, 3, 4}.XYZ(), {1, 2, 3}},
  });
}

TEST(MathVector, Vector2AndVector4) {
  struct Case {
    const char* what;
    Vector2 actual, expected;
  };
  // Perpendicular maps (x, y) to (-y, x), so (2, 3) becomes (-3, 2). Swapping the sign to the
  // other component would turn clockwise.
  const std::vector<Case> cases = {
      {"Perpendicular turns counter-clockwise", Vector2::Perpendicular({2, 3}), {-3, 2}},
      {"MoveTowards", Vector2::MoveTowards({0, 0}, {0, 10}, 4.0f), {0, 4}},
      {"Normalized", Vector2{0, -5}.Normalized(), {0, -1}},
      {"Normalized tiny is zero", Vector2{1e-6f, 0}.Normalized(), {0, 0}},
      {"Lerp clamps", Vector2::Lerp({0, 0}, {2, 4}, -3.0f), {0, 0}},
      {"Lerp midway", Vector2::Lerp({0, 0}, {2, 4}, 0.5f), {1, 2}},
      {"Vector3 XY drops z", Vector3{1, 2, 3}.XY(), {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Near(c.actual, c.expected));
  }
  EXPECT_FLOAT_EQ(Vector2::Dot({1, 2}, {3, -4}), -5.0f);
  EXPECT_FLOAT_EQ(Vector4::Dot({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);
  // The length is 5 only if w is counted. Leaving w out would give a length of 3 and a z of 1.
  const Vector4 n = Vector4{0, 0, 3, 4}.Normalized();
  EXPECT_FLOAT_EQ(n.z, 0.6f);
  EXPECT_FLOAT_EQ(n.w, 0.8f);
  // Start and target differ in w alone, so a distance taken over x, y and z would be 0 and the
  // step would come out wrong.
  EXPECT_EQ(Vector4::MoveTowards(Vector4::Zero(), Vector4{0, 0, 0, 10}, 4.0f), (Vector4{0, 0, 0, 4}));
  // A point carries w = 1 so that a matrix's translation column is added to it; a direction
  // carries 0 and is only turned and scaled.
  EXPECT_EQ(Vector4::Point({1, 2, 3}), (Vector4{1, 2, 3, 1}));
  EXPECT_EQ(Vector4::Direction({1, 2, 3}), (Vector4{1, 2, 3, 0}));
}

// Near is too loose to test the operators themselves: the changed z here differs from 3 by less
// than 1e-6, which Near would accept, yet != has to report it.
TEST(MathVector, EqualityIsExactAndIndexingIsByComponent) {
  EXPECT_TRUE((Vector3{1, 2, 3} == Vector3{1, 2, 3}));
  EXPECT_TRUE((Vector3{1, 2, 3} != Vector3{1, 2, 3.0000005f}));  // one ulp off is not equal
  Vector3 v{1, 2, 3};
  // Indexing must return a reference into the vector. Writing the middle component and then
  // reading all three shows that its neighbours stay untouched.
  v[1] = 5.0f;
  EXPECT_EQ(v, (Vector3{1, 5, 3}));
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[2], 3.0f);
  Vector4 h{1, 2, 3, 4};
  h[3] = 9.0f;
  EXPECT_EQ(h.w, 9.0f);
  // The basic operations stay usable in constant expressions.
  static_assert(Vector3::Up() + Vector3::Right() == Vector3{1, 1, 0});
  // Exact comparison is possible because the unit axes hold only zeros and ones, so the products
  // involve no rounding.
  static_assert(Vector3::Cross(Vector3::Right(), Vector3::Up()) == Vector3::Forward());
  static_assert(Vector2::Perpendicular(Vector2::Right()) == Vector2::Up());
}

// --- Quaternion ----------------------------------------------------------------------------------

TEST(MathQuaternion, RotationSignConventions) {
  // Half the angle goes into the components, so this is (0, sin 45, 0, cos 45), about (0, 0.7071,
  // 0, 0.7071).
  const Quaternion yaw90 = Quaternion::AngleAxis(90.0f, Vector3::Up());
  // A row turns a single vector, which says nothing about roll around that vector. LookRotation is
  // therefore tried on more than one axis for the same direction.
  struct Case {
    const char* what;
    Quaternion rotation;
    Vector3 input, expected;
  };
  // Euler rolls about z first, then pitches about x, then yaws about y. With Euler(90, 90, 0) the
  // pitch takes up to forward and the yaw takes forward to right; yawing first would leave up in
  // place and end at forward. When the two directions given to FromToRotation are opposite, their
  // cross product is zero, so the function has to pick an axis of its own.
  const std::vector<Case> cases = {
      {"+90 about up turns forward to the right", yaw90, Vector3::Forward(), Vector3::Right()},
      {"+90 about up turns right to back", yaw90, Vector3::Right(), Vector3::Back()},
      {"-90 about up turns forward to the left", Quaternion::AngleAxis(-90.0f, Vector3::Up()),
       Vector3::Forward(), Vector3::Left()},
      {"+90 about right pitches forward down", Quaternion::AngleAxis(90.0f, Vector3::Right()),
       Vector3::Forward(), Vector3::Down()},
      {"+90 about right takes up to forward", Quaternion::AngleAxis(90.0f, Vector3::Right()), Vector3::Up(),
       Vector3::Forward()},
      {"+90 about forward rolls right to up", Quaternion::AngleAxis(90.0f, Vector3::Forward()),
       Vector3::Right(), Vector3::Up()},
      {"axis need not be unit", Quaternion::AngleAxis(90.0f, {0, 5, 0}), Vector3::Forward(),
       Vector3::Right()},
      {"+45 about up",
       Quaternion::AngleAxis(45.0f, Vector3::Up()),
       Vector3::Forward(),
       {kHalfSqrt2, 0, kHalfSqrt2}},
      {"zero axis is no rotation", Quaternion::AngleAxis(30.0f, Vector3::Zero()), {1, 2, 3}, {1, 2, 3}},
      {"default-constructed is identity", Quaternion{}, {1, 2, 3}, {1, 2, 3}},
      {"Euler pitch", Quaternion::Euler(90, 0, 0), Vector3::Forward(), Vector3::Down()},
      {"Euler yaw", Quaternion::Euler(0, 90, 0), Vector3::Forward(), Vector3::Right()},
      {"Euler roll", Quaternion::Euler(0, 0, 90), Vector3::Right(), Vector3::Up()},
      {"Euler pitches before it turns", Quaternion::Euler(90, 90, 0), Vector3::Up(), Vector3::Right()},
      {"Euler rolls before it turns", Quaternion::Euler(0, 90, 90), Vector3::Right(), Vector3::Up()},
      {"Euler rolls before it pitches", Quaternion::Euler(90, 0, 90), Vector3::Right(), Vector3::Forward()},
      {"a * b applies b first", yaw90 * Quaternion::AngleAxis(90.0f, Vector3::Right()), Vector3::Up(),
       Vector3::Right()},
      {"Inverse turns back", Quaternion::Inverse(yaw90), Vector3::Right(), Vector3::Forward()},
      {"LookRotation(Right) faces right", Quaternion::LookRotation(Vector3::Right()), Vector3::Forward(),
       Vector3::Right()},
      {"LookRotation(Right) stays upright", Quaternion::LookRotation(Vector3::Right()), Vector3::Up(),
       Vector3::Up()},
      {"LookRotation backwards: right becomes left", Quaternion::LookRotation({0, 0, -5}), Vector3::Right(),
       Vector3::Left()},
      {"LookRotation with a sideways up rolls",
       Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()), Vector3::Up(), Vector3::Right()},
      {"LookRotation facing right and 45 up: up tilts back",
       Quaternion::LookRotation({1, 1, 0}),
       Vector3::Up(),
       {-kHalfSqrt2, kHalfSqrt2, 0}},
      {"LookRotation facing right and 45 up: right is back", Quaternion::LookRotation({1, 1, 0}),
       Vector3::Right(), Vector3::Back()},
      {"LookRotation along up still faces forward", Quaternion::LookRotation(Vector3::Down()),
       Vector3::Forward(), Vector3::Down()},
      {"LookRotation along up pitches without rolling", Quaternion::LookRotation(Vector3::Down()),
       Vector3::Up(), Vector3::Forward()},
      {"LookRotation parallel to the given up", Quaternion::LookRotation(Vector3::Up(), Vector3::Up()),
       Vector3::Forward(), Vector3::Up()},
      {"LookRotation(zero) is identity", Quaternion::LookRotation(Vector3::Zero()), Vector3::Right(),
       Vector3::Right()},
      {"FromToRotation", Quaternion::FromToRotation(Vector3::Forward(), Vector3::Up()), Vector3::Forward(),
       Vector3::Up()},
      {"FromToRotation between opposites", Quaternion::FromToRotation(Vector3::Right(), {-3, 0, 0}),
       Vector3::Right(), Vector3::Left()},
      {"FromToRotation between vertical opposites",
       Quaternion::FromToRotation(Vector3::Up(), Vector3::Down()), Vector3::Up(), Vector3::Down()},
      {"FromToRotation ignores lengths",
       Quaternion::FromToRotation({1, 1, 0}, {0, 0, 3}),
       {kHalfSqrt2, kHalfSqrt2, 0},
       Vector3::Forward()},
      {"FromToRotation is the shortest turn (no roll)",
       Quaternion::FromToRotation(Vector3::Forward(), Vector3::Right()), Vector3::Up(), Vector3::Up()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Near(c.rotation * c.input, c.expected));
    // The dot product of a quaternion with itself is its squared length. This catches a result
    // that lost unit length even where the turned vector still looks right.
    EXPECT_NEAR(Quaternion::Dot(c.rotation, c.rotation), 1.0f, 1e-5f);
  }
}

TEST(MathQuaternion, EulerAnglesReadBackInto0To360) {
  // The tolerance comes last with a default, so only the badly conditioned row has to state one.
  struct Case {
    Vector3 input, expected;
    const char* what;
    float tolerance = 1e-3f;  // degrees
  };
  // At a pitch of +90 or -90, yaw and roll turn about the same line, so only their combination can
  // be read back: roll is reported as 0 and yaw as 40 - 10 or 40 + 10. A pitch of 120 reads back
  // as 180 - 120 = 60 with yaw and roll half a turn on. Adding 360 to a yaw of -0.00001 rounds to
  // exactly 360 in a float, which then has to become 0.
  const std::vector<Case> cases = {
      {{30, 45, 60}, {30, 45, 60}, "general angles come back"},
      {{-30, -45, -60}, {330, 315, 300}, "negatives wrap up"},
      {{0, 370, 0}, {0, 10, 0}, "whole turns removed"},
      {{0, 0, 0}, {0, 0, 0}, "identity"},
      {{10, 180, 0}, {10, 180, 0}, "facing back"},
      {{0, -0.00001f, 0}, {0, 0, 0}, "a hair below 0 never reads 360"},
      {{90, 0, 0}, {90, 0, 0}, "nose straight down"},
      {{-90, 30, 0}, {270, 30, 0}, "nose straight up keeps the yaw"},
      {{90, 40, 10}, {90, 30, 0}, "straight down: roll folds into yaw (40 - 10)"},
      {{-90, 40, 10}, {270, 50, 0}, "straight up: roll folds into yaw (40 + 10)"},
      {{120, 0, 0}, {60, 180, 180}, "pitch past vertical reads as turned round and upside down"},
      // Yaw and roll are ill-conditioned this close to vertical; the rotation itself must still match.
      {{89.99f, -100, 70}, {89.99f, 260, 70}, "a hundredth of a degree from vertical", 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quaternion q = Quaternion::Euler(c.input);
    const Vector3 angles = q.EulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(angles[i], 0.0f) << "component " << i;
      EXPECT_LT(angles[i], 360.0f) << "component " << i;
      // Measured round the circle, because 359.9999 is a fine answer where 0 is expected but is
      // almost 360 away by subtraction.
      EXPECT_LT(AngularGap(angles[i], c.expected[i]), c.tolerance)
          << "component " << i << " is " << angles[i];
    }
    // Rebuilding the rotation tests the three angles together, which still holds tightly where yaw
    // and roll may each drift.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q, 2e-5f));
  }
}

// A rotation has two quaternions of opposite sign, and blending toward the wrong one goes the long
// way round. Here yaw(270) has w = cos 135, so its dot product with the identity is negative; it
// has to be negated first, which makes it yaw(-90) and puts the midpoint at -45.
TEST(MathQuaternion, InterpolationTakesTheShortArc) {
  const Quaternion id = Quaternion::Identity();
  auto yaw = [](float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Up()); };
  struct Case {
    const char* what;
    Quaternion actual, expected;
  };
  // Lerp is compared with a true angle only at the midpoint and at the end, where it agrees with
  // Slerp; elsewhere the two differ slightly. RotateTowards from -20 to 40 covers 15 of 60 degrees
  // and stops at -5. The inverse of (1, 2, 3, 4) has to be divided by the squared length 30, or
  // the product would be 30 times the identity.
  const std::vector<Case> cases = {
      {"Slerp midway", Quaternion::Slerp(id, yaw(90), 0.5f), yaw(45)},
      {"Slerp clamps above", Quaternion::Slerp(id, yaw(90), 2.0f), yaw(90)},
      {"Slerp clamps below", Quaternion::Slerp(id, yaw(90), -1.0f), id},
      {"SlerpUnclamped extrapolates", Quaternion::SlerpUnclamped(id, yaw(90), 1.5f), yaw(135)},
      {"Slerp to 270 goes the short way via -45", Quaternion::Slerp(id, yaw(270), 0.5f), yaw(-45)},
      {"Slerp between nearly equal rotations", Quaternion::Slerp(id, yaw(2), 0.25f), yaw(0.5f)},
      {"Slerp between equal rotations", Quaternion::Slerp(yaw(30), yaw(30), 0.3f), yaw(30)},
      {"Lerp midway", Quaternion::Lerp(id, yaw(90), 0.5f), yaw(45)},
      {"Lerp clamps", Quaternion::Lerp(id, yaw(90), 3.0f), yaw(90)},
      {"Lerp short way", Quaternion::Lerp(id, yaw(270), 0.5f), yaw(-45)},
      {"RotateTowards steps", Quaternion::RotateTowards(id, yaw(90), 30.0f), yaw(30)},
      {"RotateTowards does not overshoot", Quaternion::RotateTowards(id, yaw(90), 120.0f), yaw(90)},
      {"RotateTowards across zero", Quaternion::RotateTowards(yaw(-20), yaw(40), 15.0f), yaw(-5)},
      {"Normalized", Quaternion{0, 3, 0, 4}.Normalized(), {0, 0.6f, 0, 0.8f}},
      {"Normalized zero is identity", Quaternion{0, 0, 0, 0}.Normalized(), id},
      {"Inverse of a non-unit quaternion", Quaternion::Inverse({1, 2, 3, 4}) * Quaternion{1, 2, 3, 4}, id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SameRotation is needed here because an interpolation may return either sign of the right
    // answer.
    EXPECT_TRUE(SameRotation(c.actual, c.expected));
  }
}

TEST(MathQuaternion, AnglesBetweenRotations) {
  auto yaw = [](float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Up()); };
  // Quarter turns about y and x have a dot product of cos 45 * cos 45 = 0.5, and twice the
  // arccosine of that is 120. For a turn of 0.01 degrees the dot product differs from 1 by about
  // 4e-9, which a float can't hold, so an arccosine would return 0 and miss the expected value.
  CheckScalars(
      {
          {"Angle to a quarter turn", Quaternion::Angle(Quaternion::Identity(), yaw(90)), 90.0f},
          {"Angle across 0", Quaternion::Angle(yaw(10), yaw(350)), 20.0f},
          {"Angle to itself", Quaternion::Angle(Quaternion::Euler(10, 20, 30), Quaternion::Euler(10, 20, 30)),
           0.0f},
          {"Angle to a half turn",
           Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(180, {1, 0, 0})), 180.0f},
          {"Angle between quarter turns about different axes",
           Quaternion::Angle(yaw(90), Quaternion::AngleAxis(90, Vector3::Right())), 120.0f},
          {"Angle stays precise near zero", Quaternion::Angle(Quaternion::Identity(), yaw(0.01f)), 0.01f},
          {"Angle ignores length", Quaternion::Angle(Quaternion::Identity(), {0, 0, 0, 3}), 0.0f},
          {"Dot", Quaternion::Dot(Quaternion::Identity(), {1, 2, 3, 4}), 4.0f},
      },
      1e-4f);

  // One quaternion can be read as two pairs of angle and axis, so the angle and the axis have to
  // be checked together.
  struct AxisCase {
    const char* what;
    Quaternion q;
    float angle;
    Vector3 axis;
  };
  // A turn of -30 about up and one of 30 about down are the same quaternion, and the reading with
  // the positive angle is expected. The 270 degree row has a negative w and must not be folded
  // into 90 about the opposite axis. The identity has no axis of its own, so +x stands in.
  const std::vector<AxisCase> cases = {
      {"axis comes back unit", Quaternion::AngleAxis(30, {0, 2, 0}), 30, Vector3::Up()},
      {"negative angle reads as the opposite axis", Quaternion::AngleAxis(-30, Vector3::Up()), 30,
       Vector3::Down()},
      {"more than half a turn", Quaternion::AngleAxis(270, Vector3::Right()), 270, Vector3::Right()},
      {"identity has the +x axis", Quaternion::Identity(), 0, Vector3::Right()},
  };
  for (const AxisCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a value that no row expects, so an output left unwritten fails.
    float angle = -1.0f;
    Vector3 axis;
    c.q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, c.angle, 1e-4f);
    EXPECT_TRUE(Near(axis, c.axis));
  }
}

// --- Matrix4x4 -----------------------------------------------------------------------------------

// No zero pattern to hide a wrong cofactor; determinant 32 by cofactor expansion.
Matrix4x4 Dense() {
  // Along the first row this is 2 * 44 - 1 * 20 + 0 - 3 * 12 = 88 - 20 - 36 = 32. If any entry
  // changes, the figure in the determinant test has to be worked out again.
  Matrix4x4 d;
  d.SetRow(0, {2, 1, 0, 3});
  d.SetRow(1, {1, 3, 2, 0});
  d.SetRow(2, {0, 1, 4, 1});
  d.SetRow(3, {1, 0, 2, 5});
  return d;
}

TEST(MathMatrix, ColumnMajorLayout) {
  // An element at (row, column) is stored at row + 4 * column, so (0, 3) is index 12.
  Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  EXPECT_EQ(t.m[12], 1.0f);  // translation in the last column, ready for glUniformMatrix4fv
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t.m[15], 1.0f);
  // In a row-major layout the x translation would sit at this index, so a zero here rules out
  // swapped storage.
  EXPECT_EQ(t.m[3], 0.0f);
  EXPECT_EQ(t(0, 3), 1.0f);
  EXPECT_EQ(t.GetColumn(3), (Vector4{1, 2, 3, 1}));
  EXPECT_EQ(t.GetRow(0), (Vector4{1, 0, 0, 1}));
  EXPECT_EQ(t.GetPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ((t * Vector4{1, 1, 1, 0}), (Vector4{1, 1, 1, 0}));  // directions are not moved

  // Taken before the writes below change t. The translation moves to the last row, which is every
  // fourth element from index 3.
  const Matrix4x4 transposed = t.Transpose();
  EXPECT_EQ(transposed.m[3], 1.0f);
  EXPECT_EQ(transposed.m[7], 2.0f);
  EXPECT_EQ(transposed.m[11], 3.0f);

  // A column fills four neighbouring elements, here 4 to 7.
  t.SetColumn(1, {5, 6, 7, 8});
  EXPECT_EQ(t.m[4], 5.0f);
  EXPECT_EQ(t.m[7], 8.0f);
  // A row steps through storage by fours: 2, 6, 10 and 14. Index 6 held 7 from the column written
  // just before, so reading 10 there shows that the row write came through.
  t.SetRow(2, {9, 10, 11, 12});
  EXPECT_EQ(t.m[2], 9.0f);
  EXPECT_EQ(t.m[6], 10.0f);
  EXPECT_EQ(t.m[14], 12.0f);

  // The third column is where forward goes: a quarter turn right sends it to +x.
  const Matrix4x4 r = Matrix4x4::Rotate(Quaternion::AngleAxis(90, Vector3::Up()));
  // Index 8 is row 0 of the third column, the x part of where forward goes, and index 10 is its z
  // part.
  EXPECT_NEAR(r.m[8], 1.0f, 1e-6f);
  EXPECT_NEAR(r.m[10], 0.0f, 1e-6f);
  EXPECT_EQ(Matrix4x4{}, Matrix4x4::Identity());
}

TEST(MathMatrix, TransformsPointsAndVectors) {
  // For (0, 0, 1) the scale gives (0, 0, 2), the quarter turn (2, 0, 0) and the move (3, 2, 3).
  // Another order of the three steps would land elsewhere.
  const Matrix4x4 trs = Matrix4x4::TRS({1, 2, 3}, Quaternion::AngleAxis(90, Vector3::Up()), {2, 2, 2});
  // LookAt places the camera in the world, so the view matrix is its inverse. In view space the
  // target lies along +z at its distance. Facing +x, the camera's right is world back, which puts
  // world forward at x = -1.
  const Matrix4x4 camera = Matrix4x4::LookAt(Vector3::Zero(), {5, 0, 0});
  CheckVectors({
      {"TRS scales, turns, then moves", trs.MultiplyPoint({0, 0, 1}), {3, 2, 3}},
      {"MultiplyPoint3x4 agrees for TRS", trs.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3}},
      {"MultiplyVector skips translation", trs.MultiplyVector({0, 0, 1}), {2, 0, 0}},
      {"TRS with pitch and uneven scale",
       Matrix4x4::TRS(Vector3::Zero(), Quaternion::AngleAxis(90, Vector3::Right()), {1, 2, 3})
           .MultiplyPoint({1, 1, 1}),
       {1, -3, 2}},
      {"T * S scales first",
       (Matrix4x4::Translate({1, 0, 0}) * Matrix4x4::Scale({2, 2, 2})).MultiplyPoint({1, 1, 1}),
       {3, 2, 2}},
      {"S * T moves first",
       (Matrix4x4::Scale({2, 2, 2}) * Matrix4x4::Translate({1, 0, 0})).MultiplyPoint({1, 1, 1}),
       {4, 2, 2}},
      {"LookAt view puts the target straight ahead",
       Matrix4x4::LookAt({1, 2, 3}, {1, 2, 8}).Inverse().MultiplyPoint({1, 2, 8}),
       {0, 0, 5}},
      {"camera facing +x sees the target ahead", camera.Inverse().MultiplyPoint({5, 0, 0}), {0, 0, 5}},
      {"camera facing +x keeps up", camera.Inverse().MultiplyPoint({0, 1, 0}), {0, 1, 0}},
      {"camera facing +x has world forward on its left",
       camera.Inverse().MultiplyPoint({0, 0, 1}),
       {-1, 0, 0}},
  });
  // Each of the first three columns has length 2 here, so the scale has to be divided out before
  // the rotation is read.
  EXPECT_TRUE(SameRotation(trs.Rotation(), Quaternion::AngleAxis(90, Vector3::Up())));
}

TEST(MathMatrix, InverseUndoesTransforms) {
  // Hand-made: the x/w block [[2, 1], [1, 1]] has inverse [[1, -1], [-1, 2]].
  Matrix4x4 coupled = Matrix4x4::Scale({2, 3, 4});
  coupled(0, 3) = 1.0f;
  coupled(3, 0) = 1.0f;
  // The y and z axes take no part in the coupling and simply invert to 1/3 and 1/4; the four
  // entries of the x/w block come from the inverse above.
  Matrix4x4 expected = Matrix4x4::Scale({1, 1.0f / 3.0f, 0.25f});
  expected(0, 3) = -1.0f;
  expected(3, 0) = -1.0f;
  expected(3, 3) = 2.0f;
  EXPECT_TRUE(Near(coupled.Inverse(), expected, 1e-6f));

  // The last three do not have 0, 0, 0, 1 as their bottom row, so an inverse that takes a shortcut
  // for plain transforms would fail on them.
  const std::vector<Matrix4x4> matrices = {
      Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4}),
      Matrix4x4::TRS({-5, 0, 7}, Quaternion::AngleAxis(200, {1, 1, 0}), {0.5f, 1, 1}),
      Matrix4x4::Perspective(60, 1.5f, 0.1f, 100),
      coupled,
      Dense(),
  };
  for (size_t i = 0; i < matrices.size(); ++i) {
    SCOPED_TRACE(i);
    // In exact arithmetic one order would prove the other, but the two products round differently,
    // so both are held to the tolerance.
    EXPECT_TRUE(Near(matrices[i] * matrices[i].Inverse(), Matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(Near(matrices[i].Inverse() * matrices[i], Matrix4x4::Identity(), 1e-5f));
  }
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Inverse(), Matrix4x4::Zero());  // singular
}

TEST(MathMatrix, Determinant) {
  // Swapping two rows of the identity keeps every product the same apart from its sign, which
  // catches a wrong sign in the expansion.
  Matrix4x4 swapped = Matrix4x4::Identity();
  swapped.SetRow(0, {0, 1, 0, 0});
  swapped.SetRow(1, {1, 0, 0, 0});
  Matrix4x4 coupled = Matrix4x4::Scale({2, 3, 4});
  coupled(0, 3) = 1.0f;
  coupled(3, 0) = 1.0f;
  // With 90 degrees and a square view the x and y factors are 1. Near 1 and far 3 give the z/w
  // block [[2, -3], [1, 0]], whose determinant is 2 * 0 + 3 * 1 = 3.
  CheckScalars(
      {
          {"identity", Matrix4x4::Identity().Determinant(), 1.0f},
          {"scale is the volume factor", Matrix4x4::Scale({2, 3, 4}).Determinant(), 24.0f},
          {"rotation and translation keep volume",
           Matrix4x4::TRS({4, 5, 6}, Quaternion::Euler(10, 20, 30), {1, 2, 3}).Determinant(), 6.0f},
          {"swapping two rows flips the sign", swapped.Determinant(), -1.0f},
          {"3 * 4 * (2 * 1 - 1 * 1)", coupled.Determinant(), 12.0f},
          {"perspective: 2 far near / (far - near)", Matrix4x4::Perspective(90, 1, 1, 3).Determinant(), 3.0f},
          {"dense", Dense().Determinant(), 32.0f},
          {"transpose keeps it", Dense().Transpose().Determinant(), 32.0f},
          {"zero", Matrix4x4::Zero().Determinant(), 0.0f},
      },
      1e-4f);
}

TEST(MathMatrix, ProjectionsMapViewSpaceIntoGlClipSpace) {
  // 90 degrees high, twice as wide: the near plane (z = 1) spans x in [-2, 2], y in [-1, 1].
  const Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 11);
  // The angle is the full vertical field of view, so the top edge uses half of it. The depth
  // expected at z = 5 is (1.2 * 5 - 2.2) / 5 = 0.76.
  const Matrix4x4 p60 = Matrix4x4::Perspective(60, 1, 1, 11);
  // Orthographic depth is linear: z = 3.5 is half way from the near plane to the middle at 6, so
  // it maps to -0.5. Perspective depth is not, and already reaches 0.1 at z = 2.
  const Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 1, 11);
  // MultiplyPoint divides by w, which is what brings the corners to 1 and -1. For the far corner,
  // x is -22 / 2 = -11 before the division by 11.
  CheckVectors({
      {"near centre to z -1", p.MultiplyPoint({0, 0, 1}), {0, 0, -1}},
      {"far centre to z +1", p.MultiplyPoint({0, 0, 11}), {0, 0, 1}},
      {"near top-right corner", p.MultiplyPoint({2, 1, 1}), {1, 1, -1}},
      {"far bottom-left corner", p.MultiplyPoint({-22, -11, 11}), {-1, -1, 1}},
      {"depth at z = 2: (1.2 * 2 - 2.2) / 2", p.MultiplyPoint({0, 0, 2}), {0, 0, 0.1f}},
      {"60 degree top edge at z = 5 (tan 30 * 5)", p60.MultiplyPoint({0, 2.8867513f, 5}), {0, 1, 0.76f}},
      {"ortho far top-right", o.MultiplyPoint({2, 1, 11}), {1, 1, 1}},
      {"ortho near bottom-left", o.MultiplyPoint({-2, -1, 1}), {-1, -1, -1}},
      {"ortho centre", o.MultiplyPoint({0, 0, 6}), {0, 0, 0}},
      {"ortho inside", o.MultiplyPoint({1, 0.5f, 3.5f}), {0.5f, 0.5f, -0.5f}},
  });
  EXPECT_FLOAT_EQ((p * Vector4{0, 0, 5, 1}).w, 5.0f);  // clip w is the distance in front of the camera

  // Has to exist before the bad calls, so that their errors are counted. A zero field of view,
  // equal near and far planes and equal left and right edges would each lead to a division by
  // zero; the identity is returned instead, with one error for each call.
  LogCapture capture;
  EXPECT_EQ(Matrix4x4::Perspective(0, 1, 1, 10), Matrix4x4::Identity());
  EXPECT_EQ(Matrix4x4::Perspective(60, 1, 5, 5), Matrix4x4::Identity());
  EXPECT_EQ(Matrix4x4::Ortho(1, 1, 0, 1, 0, 1), Matrix4x4::Identity());
  EXPECT_EQ(capture.ErrorCount(), 3);
  EXPECT_TRUE(capture.Contains("Perspective"));
  EXPECT_TRUE(capture.Contains("Ortho"));
}

// --- Bounds, Ray ---------------------------------------------------------------------------------

TEST(MathBounds, GrowsToEnclose) {
  // The constructor takes a centre and a full size, while the box stores half sizes. This one
  // spans 0 to 2 on every axis.
  const Bounds box({1, 1, 1}, {2, 2, 2});
  Bounds b = box;
  // Only x and z grow, since y = 0 already lies on the edge. The box then spans (0, 0, -1) to (4,
  // 2, 2), which moves the centre to (2, 1, 0.5).
  b.Encapsulate(Vector3{4, 0, -1});
  Bounds merged = box;
  merged.Encapsulate(Bounds({0, 5, 0}, {2, 2, 2}));
  Bounds expanded = box;
  // The amount is added to the full size, so every face moves out by half of it, here by 1.
  expanded.Expand(2.0f);
  Bounds fromMinMax;
  fromMinMax.SetMinMax({-1, -2, -3}, {1, 2, 3});
  Bounds fromDefault;
  // A default box is a point at the origin and not an empty box. To enclose a set of points, start
  // from a box at the first one, or the origin will be included as well.
  fromDefault.Encapsulate(Vector3{2, 2, 2});
  CheckVectors({
      {"Min", box.Min(), {0, 0, 0}},
      {"Max", box.Max(), {2, 2, 2}},
      {"extents are half the size", box.extents, {1, 1, 1}},
      {"Encapsulate point: centre", b.center, {2, 1, 0.5f}},
      {"Encapsulate point: extents", b.extents, {2, 1, 1.5f}},
      {"Encapsulate bounds: min", merged.Min(), {-1, 0, -1}},
      {"Encapsulate bounds: max", merged.Max(), {2, 6, 2}},
      {"Expand grows the size", expanded.Size(), {4, 4, 4}},
      {"Expand keeps the centre", expanded.center, {1, 1, 1}},
      {"SetMinMax centre", fromMinMax.center, {0, 0, 0}},
      {"SetMinMax extents", fromMinMax.extents, {1, 2, 3}},
      {"a default box includes the origin", fromDefault.Min(), {0, 0, 0}},
  });
}

TEST(MathBounds, ContainsIntersectsAndClosestPoint) {
  const Bounds box(Vector3::Zero(), {2, 2, 2});
  struct Case {
    const char* what;
    bool actual, expected;
  };
  // Boxes are closed, so corners and touching faces count. Two boxes meet when their centres are
  // no further apart than the sum of the half sizes on all three axes. In the y row x and z
  // overlap fully, so a test that skipped y would report a hit.
  const std::vector<Case> cases = {
      {"centre is inside", box.Contains(Vector3::Zero()), true},
      {"corner counts as inside", box.Contains({1, 1, 1}), true},
      {"just outside a face", box.Contains({1.01f, 0, 0}), false},
      {"touching boxes intersect", box.Intersects(Bounds({2, 0, 0}, {2, 2, 2})), true},
      {"separated along x", box.Intersects(Bounds({3, 0, 0}, {1.9f, 2, 2})), false},
      {"separated along y only", box.Intersects(Bounds({0, 5, 0}, {2, 2, 2})), false},
      {"nested box", box.Intersects(Bounds({0.2f, 0, 0}, {0.5f, 0.5f, 0.5f})), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual, c.expected);
  }
  // Each coordinate is clamped to the box separately, so y stays 0.5 while x and z stop at a face.
  // A point inside comes back unchanged, as in the next check.
  EXPECT_TRUE(Near(box.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
  EXPECT_TRUE(Near(box.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}));
  // The nearest point is (1, 0, 0), so the squared distance is 2 * 2 = 4.
  EXPECT_FLOAT_EQ(box.SqrDistance({3, 0, 0}), 4.0f);
}

TEST(MathBounds, IntersectRayReportsEntryDistance) {
  const Bounds box(Vector3::Zero(), {2, 2, 2});
  struct Case {
    const char* what;
    Ray ray;
    bool hit;
    float distance;
  };
  // Distances count along the unit direction: the diagonal ray has to cover 2 on both x and y,
  // which takes 2 / 0.7071 = 2.828. The ray with slope 2 leaves the box's y range at x = -2.5,
  // before it enters the x range at -1, so it misses. A start inside the box reports 0, not the
  // distance to the exit.
  const std::vector<Case> cases = {
      {"straight at a face", Ray({-5, 0, 0}, Vector3::Right()), true, 4.0f},
      {"box behind the ray", Ray({-5, 0, 0}, Vector3::Left()), false, 0.0f},
      {"negative direction", Ray({0, 0, 5}, Vector3::Back()), true, 4.0f},
      {"starting inside", Ray(Vector3::Zero(), Vector3::Up()), true, 0.0f},
      {"parallel above the box", Ray({-5, 2, 0}, Vector3::Right()), false, 0.0f},
      {"grazing the top face", Ray({-5, 1, 0}, Vector3::Right()), true, 4.0f},
      {"diagonal into the edge, direction normalised", Ray({-3, -3, 0}, {1, 1, 0}), true, 2.8284271f},
      {"diagonal passing below", Ray({-3, 0, 0}, {1, 2, 0}), false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float distance = -1.0f;
    EXPECT_EQ(box.IntersectRay(c.ray, &distance), c.hit);
    // The distance is compared only after a hit; the test promises callers nothing about its value
    // on a miss.
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-5f);
    }
    EXPECT_EQ(box.IntersectRay(c.ray), c.hit);  // distance is optional
  }

  // The constructor scales the direction to unit length, so GetPoint(10) really is 10 units away:
  // 10 * (0, 0.6, 0.8) added to (1, 0, 0).
  const Ray ray({1, 0, 0}, {0, 3, 4});
  EXPECT_TRUE(Near(ray.direction, {0, 0.6f, 0.8f}));
  EXPECT_TRUE(Near(ray.GetPoint(10), {1, 6, 8}));
}

// The box around a transformed box must be the box around its eight transformed corners: a rotation
// that mixes axes, a mirror and an offset centre each break a formula that gets one part wrong.
TEST(MathBounds, TransformedBoxEnclosesItsCornersExactly) {
  // Off-centre and with a different size on each axis, so that swapped axes or a forgotten centre
  // change the result.
  const Bounds local({0.5f, -1, 2}, {2, 4, 1});
  struct Case {
    const char* what;
    Matrix4x4 m;
  };
  // The quarter turn takes half sizes (1, 2, 0.5) to (0.5, 2, 1) and the centre (0.5, -1, 2) to
  // (2, -1, -0.5), then moves it by 1 in x. A mirror has negative matrix entries, which must still
  // widen the box and not shrink it.
  const std::vector<Case> cases = {
      {"identity", Matrix4x4::Identity()},
      {"translation only", Matrix4x4::Translate({3, -2, 7})},
      {"quarter turn about y swaps x and z",
       Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1})},
      {"tilted, stretched and moved",
       Matrix4x4::TRS({-4, 2, 1}, Quaternion::Euler(30, 45, -20), {2, 0.5f, 3})},
      {"mirrored along x", Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler(0, 0, 35), {-1.5f, 1, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector3 lo = local.Min(), hi = local.Max();
    // Starts as a point at the first corner. A default box would pull the origin into the expected
    // result.
    Bounds expected(c.m.MultiplyPoint3x4(lo), Vector3::Zero());
    // The three low bits of the counter choose between low and high on x, y and z. Corner 5 is
    // binary 101, so it takes high x, low y and high z. Corner 0 is the starting point above.
    for (int corner = 1; corner < 8; ++corner)
      expected.Encapsulate(c.m.MultiplyPoint3x4(
          {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}));
    const Bounds world = TransformBounds(c.m, local);
    EXPECT_TRUE(Near(world.center, expected.center, 1e-4f));
    EXPECT_TRUE(Near(world.extents, expected.extents, 1e-4f));
  }
}

// --- Rect, Color ---------------------------------------------------------------------------------

TEST(MathRect, EdgesAndHalfOpenContainment) {
  // The four numbers are x, y, width and height, so the far edges are 1 + 4 = 5 and 2 + 3 = 5.
  const Rect r{1, 2, 4, 3};
  EXPECT_EQ(r.XMin(), 1.0f);
  EXPECT_EQ(r.XMax(), 5.0f);
  EXPECT_EQ(r.YMin(), 2.0f);
  EXPECT_EQ(r.YMax(), 5.0f);
  EXPECT_EQ(r.Center(), (Vector2{3, 3.5f}));
  EXPECT_EQ(r.Size(), (Vector2{4, 3}));
  // Takes two corners instead of a corner and a size; 5 - 1 and 5 - 2 give back the same width and
  // height.
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 5), r);
  struct Case {
    const char* what;
    bool actual, expected;
  };
  // The low edges belong to the rect and the high ones do not, so of two rects side by side only
  // one contains a point on their shared edge. Overlaps follows the same rule, unlike Bounds,
  // where touching counts.
  const std::vector<Case> cases = {
      {"min corner is inside", r.Contains({1, 2}), true},
      {"max edge is outside", r.Contains({5, 3}), false},
      {"top edge is outside", r.Contains({3, 5}), false},
      {"just inside the max corner", r.Contains({4.99f, 4.99f}), true},
      {"left of the rect", r.Contains({0.9f, 3}), false},
      {"overlapping corner", r.Overlaps({4, 4, 2, 2}), true},
      {"sharing an edge is no overlap", r.Overlaps({5, 2, 1, 1}), false},
      {"nested", r.Overlaps({2, 3, 1, 1}), true},
      {"apart", r.Overlaps({-3, -3, 2, 2}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST(MathColor, LerpClampsAndOperatorsAreComponentWise) {
  struct Case {
    const char* what;
    Color actual, expected;
  };
  // Alpha goes through the same arithmetic as the other channels, and nothing is clamped to 1: red
  // plus green has alpha 2. LerpUnclamped from black to gray at 2 doubles the step of 0.5 to reach
  // 1, while alpha stays at 1 because both ends have it.
  const std::vector<Case> cases = {
      {"Lerp a quarter", Color::Lerp(Color::Black(), Color::White(), 0.25f), {0.25f, 0.25f, 0.25f, 1}},
      {"Lerp clamps", Color::Lerp(Color::Black(), Color::White(), 2.0f), Color::White()},
      {"Lerp blends alpha", Color::Lerp(Color::Clear(), Color::Red(), 0.5f), {0.5f, 0, 0, 0.5f}},
      {"LerpUnclamped", Color::LerpUnclamped(Color::Black(), Color::Gray(), 2.0f), {1, 1, 1, 1}},
      {"red + green", Color::Red() + Color::Green(), {1, 1, 0, 2}},
      {"white - red", Color::White() - Color::Red(), {0, 1, 1, 0}},
      {"tint", Color::Red() * Color::Gray(), {0.5f, 0, 0, 1}},
      {"scale", 2.0f * Color::Gray(), {1, 1, 1, 2}},
      {"rgb only is opaque", Color{0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each channel has its own check, so a failure shows which one is wrong. The comparison allows
    // a few float steps of rounding.
    EXPECT_FLOAT_EQ(c.actual.r, c.expected.r);
    EXPECT_FLOAT_EQ(c.actual.g, c.expected.g);
    EXPECT_FLOAT_EQ(c.actual.b, c.expected.b);
    EXPECT_FLOAT_EQ(c.actual.a, c.expected.a);
  }
}

}  // namespace
}  // namespace engine
