/*
 * Sets the frame-rate cap at start and on clicks. The application holds the only copy, which both
 * the label and the next toggle read back.
 */
#include "ui/TargetFrameSwitch.h"

#include <fmt/format.h>

#include "engine/platform/Application.h"
#include "foundation/GameSettings.h"

namespace Zavrin {

void TargetFrameSwitch::Show() {
  if (CurrentFpsText)
    CurrentFpsText->text = fmt::format("Max FPS: {}", engine::Application::TargetFrameRate());
}

void TargetFrameSwitch::OnStart() {
  engine::Application::SetTargetFrameRate(GameSettings::IsMobilePlatform() ? 30 : 60);
  Show();
}

void TargetFrameSwitch::OnPointerClick(const engine::PointerEventData&) {
  // Any cap other than 60 becomes 60.
  engine::Application::SetTargetFrameRate(engine::Application::TargetFrameRate() == 60 ? 30 : 60);
  Show();
}

}  // namespace Zavrin
