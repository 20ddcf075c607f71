/*
 * Forwards global audio calls to the current audio system, with a fallback answer when none is
 * running. The master volume is kept here, apart from the system, so it can be set and read
 * without one.
 */
#include "engine/audio/Audio.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

namespace engine {
namespace {
float masterVolume = 1;
}  // namespace

void Audio::SetMasterVolume(float volume) {
  // Tested before the clamp, so a refused value leaves the previous volume in force.
  if (std::isnan(volume)) {
    log::ErrorText("Audio: a master volume that is not a number is refused");
    return;
  }
  masterVolume = Mathf::Clamp01(volume);
  if (AudioSystem* system = AudioSystem::Current()) system->Backend().SetMasterGain(masterVolume);
}

float Audio::MasterVolume() { return masterVolume; }

bool Audio::PlayClipAtPoint(const AudioClip* clip, const Vector3& position, float volume) {
  if (!clip) {
    log::ErrorText("Audio::PlayClipAtPoint: no clip");
    return false;
  }
  AudioSystem* system = AudioSystem::Current();
  return system && system->PlayAtPoint(*clip, position, volume);
}

std::string_view Audio::BackendName() {
  AudioSystem* system = AudioSystem::Current();
  return system ? system->Backend().Name() : "none";
}

}  // namespace engine
