#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace Zavrin {

// Frames per real second, averaged over UpdateTime and shown on the Text of the same object.
class FPSCounter : public engine::Component {
 public:
  float UpdateTime = 0.3f;  // seconds between two readings
  engine::Ref<engine::Text> Text;
  int FpsCount = 0;
  float Timer = 0;

  void OnStart() override;
  void LateFrame() override;

  static void Describe(engine::TypeBuilder<FPSCounter>& t) { t.Field("UpdateTime", &FPSCounter::UpdateTime); }

 private:
  char number_[16] = {};
};

}  // namespace Zavrin
