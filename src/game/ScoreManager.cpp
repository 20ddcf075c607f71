/*
 * Rewrites the score label from the preference store, and only in frames where the raw stored
 * integer has changed.
 */
#include "game/ScoreManager.h"

#include <string>

#include "engine/platform/PreferenceStore.h"
#include "game/GamePreferences.h"

void ScoreManager::PerFrame() {
  const engine::PreferenceStore* store = GamePreferences::Store();
  if (!scoreText || !store) return;
  const std::int32_t raw = store->GetInt(GamePreferences::kScore);
  // shown_ starts below the int32 range, so the first read differs whatever is stored.
  if (raw == shown_) return;
  shown_ = raw;
  scoreText->text = std::to_string(GamePreferences::Score(*store));
}
