// The sampled dent fall-off: how closely it follows the curve it was taken from, and that it is
// taken again when the curve changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "damage/FalloffTable.h"
#include "engine/core/AnimationCurve.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using Zavrin::FalloffTable;

float LargestError(const FalloffTable& table, const AnimationCurve& curve) {
  float worst = 0;
  constexpr int kProbes = 50000;  // many points inside every interval
  for (int i = 0; i <= kProbes; ++i) {
    const float t = static_cast<float>(i) / kProbes;
    worst = std::max(worst, std::fabs(table(t) - curve.Evaluate(t)));
  }
  return worst;
}

TEST(FalloffTable, FollowsTheCurveClosely) {
  struct Case {
    const char* name;
    AnimationCurve curve;
    float bound;
  };
  const Case cases[] = {
      // The cars' curve, (1 - t)^2: the interpolation error is h^2 / 4 = 2.4e-7.
      {"the cars' curve", AnimationCurve{Keyframe(0, 1, 0, -2), Keyframe(1, 0, 0, 0)}, 3e-7f},
      {"a straight line", AnimationCurve::Linear(0, 1, 1, 0), 1e-6f},
      {"an ease in and out", AnimationCurve::EaseInOut(0, 1, 1, 0), 1.5e-6f},
      // Keys between the samples: the kink at 0.3 is smoothed over one interval (1/1024).
      {"a kink off the grid",
       AnimationCurve{Keyframe(0, 1, 0, 0), Keyframe(0.3f, 1, 0, -3), Keyframe(1, 0, 0, 0)}, 2e-3f},
      // Outside its keys a curve holds its end values, and so does the table.
      {"keys inside 0..1", AnimationCurve::Linear(0.25f, 0.8f, 0.75f, 0.1f), 1e-3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FalloffTable table;
    table.Follow(c.curve);
    EXPECT_LE(LargestError(table, c.curve), c.bound);
    EXPECT_EQ(table(0), c.curve.Evaluate(0));
    EXPECT_EQ(table(1), c.curve.Evaluate(1));
    EXPECT_EQ(table(std::nextafter(1.0f, 2.0f)), c.curve.Evaluate(1)) << "a rounding past 1 reads the end";
  }
}

TEST(FalloffTable, IsTakenAgainWhenTheCurveChanges) {
  FalloffTable table;
  AnimationCurve curve = AnimationCurve::Linear(0, 1, 1, 0);
  table.Follow(curve);
  EXPECT_NEAR(table(0.5f), 0.5f, 1e-6f);

  curve.MoveKey(0, Keyframe(0, 0.4f, -0.4f, -0.4f));  // same number of keys, other values
  ASSERT_GT(std::fabs(curve.Evaluate(0.5f) - 0.5f), 0.1f);
  table.Follow(curve);
  EXPECT_NEAR(table(0.5f), curve.Evaluate(0.5f), 1e-6f);

  curve.AddKey(Keyframe(0.5f, 0.9f));  // one key more
  table.Follow(curve);
  EXPECT_NEAR(table(0.5f), 0.9f, 1e-6f);

  table.Follow(curve);  // unchanged: the same samples
  EXPECT_NEAR(table(0.5f), 0.9f, 1e-6f);
}

}  // namespace
