/*
 * Slides a panel vertically towards a target height that its two buttons set. A click changes the
 * target, swaps the visible button and stores the state; the per-frame step then does the moving.
 * At start the stored state decides whether the panel begins open.
 */
#include "ui/MobileButtonsPanel.h"

#include "engine/core/Mathf.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"

namespace Zavrin {

bool MobileButtonsPanel::ButtonsPanelIsOpen() const {
  const engine::PreferenceStore* prefs = engine::PreferenceStore::Current();
  // Without a store or a saved value the drawer counts as closed.
  return prefs && prefs->GetInt(kOpenPreference, 0) == 1;
}

void MobileButtonsPanel::SetButtonsPanelIsOpen(bool open) {
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current())
    prefs->SetInt(kOpenPreference, open ? 1 : 0);
}

// The open button shows while the drawer is closed, the close button while it is open.
void MobileButtonsPanel::ShowButtons(bool open) {
  if (OpenButton) OpenButton->Owner().SetActive(!open);
  if (CloseButton) CloseButton->Owner().SetActive(open);
}

void MobileButtonsPanel::OnStart() {
  // Closed is the starting state; the stored one is applied at the end, once RectTR is known.
  ShowButtons(false);
  RectTR = GetComponent<engine::RectTransform>();
  if (RectTR) RectTR->anchoredPosition.y = CloseY;
  TargetY = CloseY;
  if (OpenButton)
    OpenButton->onClick.Add([this] {
      TargetY = OpenY;
      ShowButtons(true);
      SetButtonsPanelIsOpen(true);
    });
  if (CloseButton)
    CloseButton->onClick.Add([this] {
      TargetY = CloseY;
      ShowButtons(false);
      SetButtonsPanelIsOpen(false);
    });
  if (ButtonsPanelIsOpen()) {
    // Restored open at once: no slide on every scene start.
    TargetY = OpenY;
    ShowButtons(true);
    if (RectTR) RectTR->anchoredPosition.y = OpenY;
  }
}

void MobileButtonsPanel::PerFrame() {
  if (!RectTR || RectTR->anchoredPosition.y == TargetY) return;
  // At speed 1000 a frame of 0.02 s moves the panel 20 units; reaching TargetY exactly ends the
  // slide.
  RectTR->anchoredPosition.y = engine::Mathf::MoveTowards(RectTR->anchoredPosition.y, TargetY,
                                                          OpenCloseSpeed * engine::Time::DeltaTime());
}

}  // namespace Zavrin
