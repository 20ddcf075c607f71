/*
 * Open and Close swap the panel with the pause button. LateFrame turns the "Pause" input into a
 * click on that button rather than calling Open, so every handler wired to the click runs.
 */
#include "game/PausePanel.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

void PausePanel::OnStart() {
  if (!panel)
    engine::log::Error("[{}] PausePanel without a panel; the game cannot be paused", Owner().Name());
  if (!pauseButton)
    engine::log::Error("[{}] PausePanel without a pause button; Escape and Start do nothing", Owner().Name());
  // Not through Close(), which would also stamp closedInFrame_ and make LateFrame ignore a press
  // in this frame.
  if (panel) panel->SetActive(false);
}

void PausePanel::Open() {
  if (!panel) return;
  panel->SetActive(true);
  if (pauseButton) pauseButton->Owner().SetActive(false);
}

void PausePanel::Close() {
  if (!panel) return;
  panel->SetActive(false);
  if (pauseButton) pauseButton->Owner().SetActive(true);
  closedInFrame_ = engine::Time::FrameCount();
}

void PausePanel::LateFrame() {
  // After every PerFrame: the panel's own focus never sees the press that opened it.
  if (!engine::Input::GetButtonDown("Pause") || IsOpen() || closedInFrame_ == engine::Time::FrameCount())
    return;
  engine::Button* button = pauseButton.Get();
  if (button && button->interactable && button->IsActiveAndEnabled()) button->onClick.Invoke();
}
