#pragma once
// A curve kept in its own file ({"type": "CurveAsset", "fields": {"curve": [...]}}), so several
// settings can share one tuning curve. A curve field given as the asset's path copies its keys.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class CurveAsset : public Asset {
 public:
  AnimationCurve curve;

  static void Describe(TypeBuilder<CurveAsset>& t) { t.Field("curve", &CurveAsset::curve); }
};

}  // namespace engine
