#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Keyframe.h"
#include "engine/core/Log.h"
#include "engine/core/PerlinNoise.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kThird = 1.0f / 3.0f;

struct Sample {
  float time;
  float expected;
};

void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples, float tolerance = 1e-5f) {
  for (const Sample& s : samples) {
    EXPECT_NEAR(curve.Evaluate(s.time), s.expected, tolerance) << "at t=" << s.time;
  }
}

// Flat tangents from (0,0) to (1,1): a smoothstep, 3t^2 - 2t^3.
AnimationCurve SmoothStep(WeightedMode leftMode, float leftWeight, WeightedMode rightMode,
                          float rightWeight) {
  return AnimationCurve{Keyframe(0, 0, 0, 0, leftWeight, leftWeight, leftMode),
                        Keyframe(1, 1, 0, 0, rightWeight, rightWeight, rightMode)};
}

TEST(CurveEvaluate, HermiteMatchesHandValues) {
  const AnimationCurve smooth = SmoothStep(WeightedMode::None, kThird, WeightedMode::None, kThird);
  ExpectSamples(smooth, {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}});
  // Slopes 2 and -2 over an interval of 2 reproduce y = 2t - t^2 exactly; this fails if the tangents
  // are not scaled by the interval length.
  const AnimationCurve hump{Keyframe(0, 0, 0, 2), Keyframe(2, 0, -2, 0)};
  ExpectSamples(hump, {{0.5f, 0.75f}, {1.0f, 1.0f}, {1.5f, 0.75f}});
  // Three keys: the right segment is picked and a key's own time gives its value.
  const AnimationCurve three{Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 5)};
  ExpectSamples(three, {{1.0f, 1.0f}, {1.25f, 1.625f}, {1.5f, 3.0f}, {0.5f, 0.5f}});
}

TEST(CurveEvaluate, EdgeCases) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(kNaN), 0.0f);

  const AnimationCurve one{Keyframe(2, 7, 5, 5)};
  for (float t : {-100.0f, 2.0f, 3.0f, kNaN}) EXPECT_EQ(one.Evaluate(t), 7.0f) << t;

  const AnimationCurve curve{Keyframe(1, 3, 10, 10), Keyframe(2, 8, -10, -10)};
  ExpectSamples(curve, {
                           {0.0f, 3.0f},   // before the first key: clamped, the tangent is ignored
                           {-kInf, 3.0f},  // far before
                           {2.5f, 8.0f},   // after the last key
                           {kInf, 8.0f},   // far after
                           {kNaN, 3.0f},   // NaN time: the first value
                       });
}

TEST(CurveEvaluate, SteppedKeysHoldTheLeftValue) {
  struct Case {
    Keyframe left;
    Keyframe right;
  };
  const std::vector<Case> cases = {
      {Keyframe(0, 1, 0, kInf), Keyframe(1, 5)},   // infinite out tangent
      {Keyframe(0, 1), Keyframe(1, 5, -kInf, 0)},  // infinite in tangent on the next key
      {Keyframe(0, 1, 0, kInf, kThird, 0.9f, WeightedMode::Both),
       Keyframe(1, 5, 0, 0, 0.9f, kThird, WeightedMode::Both)},  // step wins over weights
  };
  for (const Case& c : cases) {
    const AnimationCurve curve{c.left, c.right};
    for (float t : {0.0f, 0.3f, 0.999f}) {
      const float value = curve.Evaluate(t);
      EXPECT_EQ(value, 1.0f) << "t=" << t << " tangent out " << c.left.outTangent;
    }
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
  }
}

TEST(CurveEvaluate, WeightedBezier) {
  struct Case {
    WeightedMode leftMode;
    float leftWeight;
    WeightedMode rightMode;
    float rightWeight;
    std::vector<Sample> samples;
  };
  const std::vector<Case> cases = {
      // Weights of 1/3 on both sides are the Hermite curve.
      {WeightedMode::Both, kThird, WeightedMode::Both, kThird, {{0.25f, 0.15625f}, {0.75f, 0.84375f}}},
      // Zero-length handles put the control points on the ends: a straight line.
      {WeightedMode::Out, 0.0f, WeightedMode::In, 0.0f, {{0.25f, 0.25f}, {0.6f, 0.6f}}},
      // Full-length flat handles hug the end values longer: x = ((2u-1)^3+1)/2, y = 3u^2 - 2u^3.
      {WeightedMode::Both,
       1.0f,
       WeightedMode::Both,
       1.0f,
       {{0.25f, 0.0297246f}, {0.5f, 0.5f}, {0.75f, 0.9702754f}}},
      // Only the left key's out side weighted (0), the right side at 1/3: x = 2u^2 - u^3.
      {WeightedMode::Out, 0.0f, WeightedMode::None, 0.0f, {{0.5f, 0.6436289f}}},
      // Weights on the sides facing away from the segment do not matter: plain Hermite.
      {WeightedMode::In, 0.0f, WeightedMode::Out, 0.0f, {{0.25f, 0.15625f}, {0.5f, 0.5f}}},
      // Weights beyond 0..1 are clamped, so this equals the full-length case.
      {WeightedMode::Both, 5.0f, WeightedMode::Both, 2.0f, {{0.25f, 0.0297246f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "weights " << c.leftWeight << " / " << c.rightWeight);
    ExpectSamples(SmoothStep(c.leftMode, c.leftWeight, c.rightMode, c.rightWeight), c.samples);
  }

  // Weighted with non-zero tangents over a longer interval still matches Hermite at 1/3: y = 2t - t^2.
  const AnimationCurve hump{Keyframe(0, 0, 0, 2, kThird, kThird, WeightedMode::Both),
                            Keyframe(2, 0, -2, 0, kThird, kThird, WeightedMode::Both)};
  ExpectSamples(hump, {{0.5f, 0.75f}, {1.0f, 1.0f}, {1.7f, 0.51f}});
}

TEST(CurveEvaluate, WeightedBezierIsMonotonicInTime) {
  // Extreme weights make the time solve hit flat spots; the result must stay finite and ordered.
  const AnimationCurve curve = SmoothStep(WeightedMode::Both, 1.0f, WeightedMode::Both, 0.0f);
  float previous = curve.Evaluate(0.0f);
  for (int i = 1; i <= 1000; ++i) {
    const float value = curve.Evaluate(static_cast<float>(i) / 1000.0f);
    ASSERT_TRUE(std::isfinite(value)) << i;
    EXPECT_GE(value, previous - 1e-6f) << i;
    previous = value;
  }
  EXPECT_EQ(previous, 1.0f);
}

TEST(CurveFactories, LinearConstantEaseInOut) {
  const AnimationCurve linear = AnimationCurve::Linear(1, 2, 3, 6);
  ASSERT_EQ(linear.Length(), 2);
  EXPECT_EQ(linear[0].outTangent, 2.0f);
  EXPECT_EQ(linear[1].inTangent, 2.0f);
  ExpectSamples(linear, {{1.5f, 3.0f}, {2.5f, 5.0f}, {0.0f, 2.0f}});

  ExpectSamples(AnimationCurve::Constant(0, 4, 7), {{-1.0f, 7.0f}, {2.0f, 7.0f}, {5.0f, 7.0f}});

  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 2, 10);
  ExpectSamples(ease, {{0.5f, 1.5625f}, {1.0f, 5.0f}, {1.5f, 8.4375f}});

  // A zero-length span must not divide by zero.
  const AnimationCurve point = AnimationCurve::Linear(1, 2, 1, 6);
  EXPECT_EQ(point.Length(), 1);
  EXPECT_TRUE(std::isfinite(point[0].outTangent));
}

TEST(CurveKeys, AddMoveRemoveKeepTimesSorted) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(2, 20), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(1, 10), 1);
  EXPECT_EQ(curve.AddKey(Keyframe(3, 30, 1, 1)), 3);
  EXPECT_EQ(curve.AddKey(1, 99), -1);  // time taken: nothing replaced
  EXPECT_EQ(curve.AddKey(kNaN, 1), -1);
  EXPECT_EQ(curve.AddKey(kInf, 1), -1);
  ASSERT_EQ(curve.Length(), 4);
  EXPECT_EQ(curve[1].value, 10.0f);
  EXPECT_EQ(curve[3].outTangent, 1.0f);

  EXPECT_EQ(curve.MoveKey(0, Keyframe(2.5f, 25)), 2);  // 1, 2, 2.5, 3
  EXPECT_EQ(curve[0].time, 1.0f);
  EXPECT_EQ(curve[2].value, 25.0f);
  EXPECT_EQ(curve.MoveKey(1, Keyframe(2, 21)), 1);  // same time, new value
  EXPECT_EQ(curve[1].value, 21.0f);
  EXPECT_EQ(curve.MoveKey(1, Keyframe(3, 0)), -1);  // onto another key
  EXPECT_EQ(curve.MoveKey(4, Keyframe(9, 0)), -1);
  EXPECT_EQ(curve.MoveKey(-1, Keyframe(9, 0)), -1);
  EXPECT_EQ(curve.MoveKey(0, Keyframe(kNaN, 0)), -1);
  ASSERT_EQ(curve.Length(), 4);
  EXPECT_EQ(curve[1].value, 21.0f);

  EXPECT_TRUE(curve.RemoveKey(0));
  EXPECT_FALSE(curve.RemoveKey(3));
  EXPECT_FALSE(curve.RemoveKey(-1));
  std::vector<float> times;
  for (const Keyframe& key : curve.Keys()) times.push_back(key.time);
  EXPECT_EQ(times, (std::vector<float>{2.0f, 2.5f, 3.0f}));
}

TEST(CurveKeys, InitializerListSortsAndDropsBadKeys) {
  LogCapture capture;
  const AnimationCurve curve{Keyframe(3, 30), Keyframe(1, 10), Keyframe(kNaN, 0), Keyframe(1, 11),
                             Keyframe(2, 20)};
  ASSERT_EQ(curve.Length(), 3);
  EXPECT_EQ(curve[0].value, 10.0f);  // the first key at a time is kept
  EXPECT_EQ(curve[1].time, 2.0f);
  EXPECT_EQ(curve[2].time, 3.0f);
  EXPECT_EQ(capture.ErrorCount(), 2);
  EXPECT_TRUE(capture.Contains("dropped key"));
}

TEST(PerlinNoise, LatticePointsAreOneHalf) {
  for (float x : {0.0f, 1.0f, -3.0f, 17.0f}) {
    for (float y : {0.0f, 2.0f, -5.0f}) EXPECT_NEAR(PerlinNoise(x, y), 0.5f, 1e-6f) << x << "," << y;
  }
}

TEST(PerlinNoise, RangeSpreadAndContinuity) {
  float lowest = 1.0f;
  float highest = 0.0f;
  float largestStep = 0.0f;
  constexpr float kStep = 0.01f;
  for (int i = 0; i < 400; ++i) {
    for (int j = 0; j < 400; ++j) {
      const float x = -2.0f + i * kStep;
      const float y = 3.0f + j * kStep;
      const float v = PerlinNoise(x, y);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      largestStep = std::max(
          {largestStep, std::abs(PerlinNoise(x + kStep, y) - v), std::abs(PerlinNoise(x, y + kStep) - v)});
    }
  }
  // Real noise swings well away from 0.5 over 16 lattice cells...
  EXPECT_LT(lowest, 0.3f);
  EXPECT_GT(highest, 0.7f);
  // ...but neighbours 1 cm apart stay close (the gradient of Perlin noise is bounded).
  EXPECT_LT(largestStep, 0.03f);
}

TEST(PerlinNoise, DeterministicPeriodicAndSafe) {
  const float a = PerlinNoise(0.375f, 1.625f);
  EXPECT_EQ(PerlinNoise(0.375f, 1.625f), a);
  EXPECT_NE(PerlinNoise(0.625f, 1.625f), a);
  EXPECT_EQ(PerlinNoise(256.375f, 1.625f - 512.0f), a);  // repeats every 256
  for (float big : {1e9f, -3e38f, kInf, kNaN}) {
    const float v = PerlinNoise(big, 0.5f);
    EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << big;
  }
  EXPECT_EQ(PerlinNoise(kNaN, 0.5f), 0.5f);
}

TEST(Random, KnownSequenceForSeedOne) {
  // xoshiro128** seeded by splitmix64(1), computed independently; pins the output on every platform.
  Random random(1);
  EXPECT_EQ(random.NextUInt32(), 0x650941bau);
  EXPECT_EQ(random.NextUInt32(), 0x54d30301u);
  EXPECT_EQ(random.NextUInt32(), 0x25d2f321u);
  random.Seed(1);
  EXPECT_FLOAT_EQ(random.Value(), 0.39467248f);   // top 24 bits / (2^24 - 1)
  EXPECT_EQ(Random().NextUInt32(), 0x650941bau);  // the default seed is 1
}

TEST(Random, SameSeedSameSequence) {
  Random a(12345);
  Random b(12345);
  Random other(12346);
  std::vector<float> first;
  int differences = 0;
  for (int i = 0; i < 200; ++i) {
    const float v = a.Value();
    first.push_back(v);
    EXPECT_EQ(b.Value(), v);
    differences += other.Value() != v;
  }
  EXPECT_GT(differences, 190);
  a.Seed(12345);  // reseeding restarts the sequence
  for (float v : first) EXPECT_EQ(a.Value(), v);

  Random zero(0);  // seed 0 is a normal seed, not a stuck generator
  EXPECT_NE(zero.NextUInt32(), zero.NextUInt32());
}

TEST(Random, ValueAndFloatRangeStayInBounds) {
  Random random(7);
  constexpr int kDraws = 200000;
  double sum = 0.0;
  double sumSquares = 0.0;
  for (int i = 0; i < kDraws; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    sumSquares += static_cast<double>(v) * v;
  }
  const double mean = sum / kDraws;
  EXPECT_NEAR(mean, 0.5, 0.005);
  EXPECT_NEAR(sumSquares / kDraws - mean * mean, 1.0 / 12.0, 0.002);  // uniform variance

  struct Bounds {
    float min;
    float max;
  };
  const std::vector<Bounds> bounds = {
      {-2.0f, 3.0f},                                                            // ordinary
      {0.1f, 0.3f},                                                             // inexact decimals
      {5.0f, -1.0f},                                                            // reversed
      {4.0f, 4.0f},                                                             // empty span
      {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},  // would overflow max-min
  };
  for (const Bounds& b : bounds) {
    const float lo = std::min(b.min, b.max);
    const float hi = std::max(b.min, b.max);
    const float halfSpan = hi / 2 - lo / 2;  // halves so the widest bounds do not overflow
    float seenLow = hi;
    float seenHigh = lo;
    for (int i = 0; i < 10000; ++i) {
      const float v = random.Range(b.min, b.max);
      ASSERT_TRUE(v >= lo && v <= hi) << v << " outside " << b.min << ".." << b.max;
      seenLow = std::min(seenLow, v);
      seenHigh = std::max(seenHigh, v);
    }
    // The draws cover the span rather than collapsing onto one end.
    EXPECT_LE(seenLow, lo + 0.02f * halfSpan) << b.min;
    EXPECT_GE(seenHigh, hi - 0.02f * halfSpan) << b.min;
  }
}

TEST(Random, IntRangeExcludesMaxAndCoversAll) {
  Random random(99);
  std::vector<int> counts(6, 0);
  constexpr int kDraws = 60000;
  for (int i = 0; i < kDraws; ++i) {
    const int v = random.Range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 3);
    ++counts[static_cast<size_t>(v + 3)];
  }
  for (int count : counts) EXPECT_NEAR(count, kDraws / 6, 400);

  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(5, 2), 5);
  EXPECT_EQ(random.Range(0, 1), 0);
  // The widest span must not overflow.
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 100; ++i) {
    const int v = random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(v, std::numeric_limits<int>::max());
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, SharedStreamsAreReseedable) {
  const struct {
    const char* name;
    Random& (*stream)();
    uint64_t seed;  // what other tests expect it to hold
  } streams[] = {{"simulation", &Random::Simulation, Random::kDefaultSeed},
                 {"presentation", &Random::Presentation, Random::kPresentationSeed}};
  for (const auto& s : streams) {
    SCOPED_TRACE(s.name);
    s.stream().Seed(2024);
    Random reference(2024);
    EXPECT_EQ(s.stream().Value(), reference.Value());
    EXPECT_EQ(s.stream().Range(10, 20), reference.Range(10, 20));
    EXPECT_EQ(s.stream().Range(-1.0f, 1.0f), reference.Range(-1.0f, 1.0f));
    EXPECT_EQ(&s.stream(), &s.stream());
    s.stream().Seed(s.seed);
  }
}

}  // namespace
}  // namespace engine
