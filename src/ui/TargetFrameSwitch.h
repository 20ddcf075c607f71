#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"

namespace Zavrin {

// A settings button that toggles the frame-rate cap between 30 and 60; back to the platform's
// default (30 on a phone, 60 elsewhere) at every start.
class TargetFrameSwitch : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Ref<engine::Text> CurrentFpsText;  // shows the cap

  void OnStart() override;
  void OnPointerClick(const engine::PointerEventData& data) override;

  static void Describe(engine::TypeBuilder<TargetFrameSwitch>& t) {
    t.Field("CurrentFpsText", &TargetFrameSwitch::CurrentFpsText);
  }

 private:
  void Show();
};

}  // namespace Zavrin
