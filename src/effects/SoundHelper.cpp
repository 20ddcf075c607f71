/*
 * Checks for an existing listener before adding one, so a repeated call changes nothing.
 */
#include "effects/SoundHelper.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/SceneObject.h"

namespace Zavrin {

void SoundHelper::TryAddAudioListiner(engine::SceneObject& target) {
  if (!target.GetComponent<engine::AudioListener>()) target.AddComponent<engine::AudioListener>();
}

}  // namespace Zavrin
