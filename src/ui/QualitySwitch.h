#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"

namespace Zavrin {

// A settings button that steps through the graphics quality levels and remembers the choice.
class QualitySwitch : public engine::Component, public engine::IPointerClickHandler {
 public:
  static constexpr const char* kQualityPreference = "Quality";

  engine::Ref<engine::Text> CurrentFpsText;  // shows the level's name

  // The stored level; without one, the engine's current level.
  int QualityIndex() const;
  void SetQualityIndex(int index);

  void OnStart() override;
  void OnPointerClick(const engine::PointerEventData& data) override;

  static void Describe(engine::TypeBuilder<QualitySwitch>& t) {
    t.Field("CurrentFpsText", &QualitySwitch::CurrentFpsText);
  }

 private:
  void Apply(int index);
};

}  // namespace Zavrin
