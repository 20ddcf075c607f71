#include "game/SoundControl.h"

#include <cmath>
#include <limits>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/SceneManager.h"
#include "game/GamePreferences.h"

void SoundControl::OnCreate() {
  engine::PreferenceStore* store = GamePreferences::Store();
  if (!store) return;
  if (store->GetInt(GamePreferences::kFirst) != 0) {
    // Missing or not a float reads as not-a-number here, so it is reset rather than silenced.
    float stored = store->GetFloat(GamePreferences::kVolume, std::numeric_limits<float>::quiet_NaN());
    if (!std::isfinite(stored)) {
      engine::log::ErrorText("Preference \"volume\" holds no usable number; reset to 1");
      stored = 1;
    } else if (stored < 0 || stored > 1) {
      const float clamped = stored < 0 ? 0.0f : 1.0f;
      engine::log::Error("Preference \"volume\" holds {}; clamped to {}", stored, clamped);
      stored = clamped;
    }
    volume_ = stored;
  } else {
    // First launch: full volume, remembered from now on.
    volume_ = 1;
    store->SetFloat(GamePreferences::kVolume, volume_);
    store->SetInt(GamePreferences::kFirst, 1);
  }
  if (sliderSound) sliderSound->SetValue(volume_);
  store->SetFloat(GamePreferences::kVolume, volume_);
  engine::Audio::SetMasterVolume(volume_);
}

void SoundControl::PerFrame() {
  if (menuRequested_) {
    // From the frame after the click: the load destroys the button whose handlers are running.
    menuRequested_ = false;
    if (engine::SceneManager* scenes = engine::SceneManager::Current(); scenes && scenes->LoadScene(0))
      return;
  }
  engine::PreferenceStore* store = GamePreferences::Store();
  if (!sliderSound || !store) return;
  const float value = sliderSound->value;
  // Only a moved slider dirties the store: an unchanged value would rewrite the file twice a second.
  if (value == volume_) return;
  volume_ = value;
  store->SetFloat(GamePreferences::kVolume, volume_);
  engine::Audio::SetMasterVolume(volume_);
}

void SoundControl::Menu() {
  // Leaving a paused game: the menu must not come up frozen.
  if (engine::Time::TimeScale() == 0) engine::Time::SetTimeScale(1);
  menuRequested_ = true;
}

void SoundControl::Settings() {
  isOpen = !isOpen;
  if (slider) slider->SetActive(isOpen);
}
