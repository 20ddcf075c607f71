#pragma once
#include "engine/core/Asset.h"
#include "engine/core/LayerMask.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Three designer masks kept as data; no component reads them.
class LayerSettings : public engine::Asset {
 public:
  engine::LayerMask ResetCarTrigger;
  engine::LayerMask RoadMask;
  engine::LayerMask VehicleMask;

  static void Describe(engine::TypeBuilder<LayerSettings>& t) {
    t.Field("ResetCarTrigger", &LayerSettings::ResetCarTrigger)
        .Field("RoadMask", &LayerSettings::RoadMask)
        .Field("VehicleMask", &LayerSettings::VehicleMask);
  }
};

}  // namespace Zavrin
