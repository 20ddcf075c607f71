/*
 * Keeps the engine's quality level, a stored preference and a label in step. At start the stored
 * index is applied; a click counts on from that index, stores the result and then applies it.
 */
#include "ui/QualitySwitch.h"

#include <fmt/format.h>

#include "engine/assets/QualitySettings.h"
#include "engine/platform/PreferenceStore.h"
#include "foundation/MathExtentions.h"

namespace Zavrin {

int QualitySwitch::QualityIndex() const {
  const int current = engine::QualitySettings::CurrentIndex();
  // Without a preference store the engine's own level stands in here, and SetQualityIndex saves
  // nothing.
  const engine::PreferenceStore* prefs = engine::PreferenceStore::Current();
  return prefs ? prefs->GetInt(kQualityPreference, current) : current;
}

void QualitySwitch::SetQualityIndex(int index) {
  if (engine::PreferenceStore* prefs = engine::PreferenceStore::Current())
    prefs->SetInt(kQualityPreference, index);
}

void QualitySwitch::Apply(int index) {
  const int count = engine::QualitySettings::LevelCount();
  if (count <= 0) return;
  // A stored level the list no longer has (a shorter quality file) maps back into it.
  index = MathExtentions::Repeat(index, 0, count - 1);
  engine::QualitySettings::SetLevel(index);
  if (CurrentFpsText)
    CurrentFpsText->text = fmt::format("Quality: {}", engine::QualitySettings::Level(index).name);
}

void QualitySwitch::OnStart() { Apply(QualityIndex()); }

void QualitySwitch::OnPointerClick(const engine::PointerEventData&) {
  const int count = engine::QualitySettings::LevelCount();
  if (count <= 0) return;
  // With three levels the bounds are 0 and 2, so stepping on from 2 asks for 3, which has to wrap
  // back into the list.
  const int next = MathExtentions::Repeat(QualityIndex() + 1, 0, count - 1);
  SetQualityIndex(next);
  Apply(next);
}

}  // namespace Zavrin
