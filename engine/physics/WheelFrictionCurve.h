#pragma once
// A tyre's friction against its slip: from (0, 0) up to the extremum, then down (or up) to the
// asymptote, flat beyond. Zero slope at the extremum and the asymptote, so grip changes smoothly.
// The value times the stiffness is a friction coefficient: force = coefficient x load.
#include "engine/core/TypeRegistry.h"

namespace engine {

struct WheelFrictionCurve {
  static constexpr const char* kTypeName = "WheelFrictionCurve";

  float extremumSlip = 0.4f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.0f;

  // The curve's value at a slip magnitude (the stiffness is not applied).
  float Evaluate(float slip) const {
    if (slip < 0) slip = -slip;
    if (slip <= extremumSlip) {
      if (extremumSlip <= 0) return extremumValue;
      const float q = slip / extremumSlip;
      return extremumValue * (2 * q - q * q);
    }
    if (slip < asymptoteSlip) {
      const float p = (slip - extremumSlip) / (asymptoteSlip - extremumSlip);
      return extremumValue + (asymptoteValue - extremumValue) * (p * p * (3 - 2 * p));
    }
    return asymptoteValue;
  }

  static void Describe(TypeBuilder<WheelFrictionCurve>& t) {
    t.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
  }
};

}  // namespace engine
