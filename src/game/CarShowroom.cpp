/*
 * Switches a row of car stands, and the panels that belong to them, so that only the chosen index
 * is active.
 */
#include "game/CarShowroom.h"

#include <optional>

#include "engine/platform/PreferenceStore.h"
#include "game/GamePreferences.h"

void CarShowroom::OnStart() {
  std::optional<int> stored;
  if (const engine::PreferenceStore* store = GamePreferences::Store())
    stored = GamePreferences::CarIndex(*store);
  Show(stored && *stored < static_cast<int>(stands.size()) ? *stored : 0);
}

void CarShowroom::Show(int index) {
  const int count = static_cast<int>(stands.size());
  if (count == 0) return;
  // In C++ the remainder keeps the sign of the dividend: Previous from 0 with 8 stands gives -1,
  // which becomes 7 here.
  shown_ = ((index % count) + count) % count;
  for (int i = 0; i < count; ++i) {
    if (engine::SceneObject* s = stands[i].Get()) s->SetActive(i == shown_);
    if (i < static_cast<int>(panels.size()))
      if (engine::SceneObject* p = panels[i].Get()) p->SetActive(i == shown_);
  }
}
