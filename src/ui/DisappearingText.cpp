/*
 * Fades a world text once its trigger is crossed in the chosen direction, then destroys the text's
 * object.
 */
#include "ui/DisappearingText.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Zavrin {

void DisappearingText::OnTriggerEnter(engine::Collider&) {
  if (Action == DisappearAction::OnEnter) StartFade();
}

void DisappearingText::OnTriggerExit(engine::Collider&) {
  if (Action == DisappearAction::OnExit) StartFade();
}

void DisappearingText::StartFade() {
  // A second crossing while fading changes nothing.
  if (fading_ || !Text) return;
  // Stays set for good, so the fade starts at most once.
  fading_ = true;
  DisappearCoroutine = StartTask(DoDisappear());
}

engine::Task DisappearingText::DoDisappear() {
  float t = DisappearTime;
  while (t > 0) {
    t -= engine::Time::DeltaTime();
    // With DisappearTime 3, 1.5 seconds left gives alpha 0.5.
    if (Text) Text->color.a = DisappearTime > 0 ? t / DisappearTime : 0.0f;
    co_await engine::NextFrame{};
  }
  DisappearCoroutine = {};
  // Checked again, since the text may vanish mid-fade.
  if (Text) Owner().GetRuntime().Destroy(&Text->Owner());
}

}  // namespace Zavrin
