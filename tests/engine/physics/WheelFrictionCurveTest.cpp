// The tyre friction curve: knots, flat slopes at the knots, flat tail.
#include <gtest/gtest.h>

#include "engine/physics/WheelFrictionCurve.h"

namespace {

TEST(WheelFrictionCurveTest, PassesItsKnotsWithZeroSlopeThereAndStaysFlatBeyond) {
  const engine::WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  struct Row {
    float slip, value;
  } rows[] = {
      {0.0f, 0.0f},    // no slip, no force
      {0.2f, 0.75f},   // halfway up: 1 * (2*0.5 - 0.25)
      {0.4f, 1.0f},    // the extremum
      {0.6f, 0.75f},   // halfway down the smoothstep
      {0.8f, 0.5f},    // the asymptote
      {5.0f, 0.5f},    // flat tail
      {-0.2f, 0.75f},  // magnitude only
  };
  for (const Row& r : rows) EXPECT_NEAR(c.Evaluate(r.slip), r.value, 1e-6f) << r.slip;

  const float e = 1e-3f;
  // Slope at the origin is 2 * value / slip of the extremum.
  EXPECT_NEAR(c.Evaluate(e) / e, 2 * 1.0f / 0.4f, 0.01f);
  for (float knot : {0.4f, 0.8f}) {
    const float slope = (c.Evaluate(knot + e) - c.Evaluate(knot - e)) / (2 * e);
    EXPECT_NEAR(slope, 0, 0.01f) << knot;
  }
}

// The slope the wheels take for the spin's stiffness is the slope of the very curve they push with:
// the value's own slope times the stiffness on the rise, and flat past the extremum.
TEST(WheelFrictionCurveTest, TheModelsSlopeAndGripAreThoseOfItsCurve) {
  const engine::WheelFrictionCurve c{0.3f, 1.2f, 0.9f, 0.6f, 1.3f};
  const engine::TyreCurve<float> model = c.Model();
  EXPECT_NEAR(model.Slope(0), 2 * 1.2f / 0.3f * 1.3f, 1e-4f);
  const float e = 1e-3f;
  for (float x : {0.0015f, 0.1f, 0.2f, 0.28f}) {
    const float slope = (c.Evaluate(x + e) - c.Evaluate(x - e)) / (2 * e) * c.stiffness;
    EXPECT_NEAR(model.Slope(x), slope, 0.01f) << x;
  }
  for (float x : {0.3f, 0.5f, 2.0f}) EXPECT_EQ(model.Slope(x), 0.0f) << x;
  EXPECT_FLOAT_EQ(model.peakGrip, c.Evaluate(c.extremumSlip) * c.stiffness);
}

}  // namespace
