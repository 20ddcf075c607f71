#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/WorldText.h"
#include "ui/DisappearAction.h"

namespace Zavrin {

// A hint in the world that fades out and goes once something crosses its trigger volume.
class DisappearingText : public engine::Component {
 public:
  engine::Ref<engine::WorldText> Text;
  float DisappearTime = 3;  // seconds
  DisappearAction Action = DisappearAction::OnEnter;
  engine::TaskHandle DisappearCoroutine;  // the running fade

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Describe(engine::TypeBuilder<DisappearingText>& t) {
    t.Field("Text", &DisappearingText::Text)
        .Field("DisappearTime", &DisappearingText::DisappearTime)
        .Field("Action", &DisappearingText::Action);
  }

 private:
  void StartFade();
  engine::Task DoDisappear();
  bool fading_ = false;
};

}  // namespace Zavrin
