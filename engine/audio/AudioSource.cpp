/*
 * Passes the calls on a scene object's sound to the audio system and remembers a start time while
 * no clip voice is held. Play and PlayOneShot record the current system in system_. Later calls
 * reach system_ only while it is still the current one, so a destroyed or replaced system is not
 * called.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {

AudioSystem* SystemOrNote() {
  AudioSystem* system = AudioSystem::Current();
  static bool noted = false;
  if (!system && !noted) {
    log::InfoText("Audio: no audio system runs; sounds are silent");
    noted = true;
  }
  return system;
}

}  // namespace

AudioSource::~AudioSource() {
  // Voices keep a raw pointer to their source, one-shots included, so they must be released before
  // this object is gone.
  if (system_ && system_ == AudioSystem::Current()) system_->SourceGone(*this);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    if (!warnedInactive_) {
      log::Info("AudioSource on '{}' is not active and enabled: it does not play", Owner().Name());
      warnedInactive_ = true;
    }
    return;
  }
  AudioSystem* system = SystemOrNote();
  if (!system) return;
  if (system_ && system_ != system && system_ == AudioSystem::Current()) system_->SourceGone(*this);
  system_ = system;
  // The pending start time serves one Play only: after SetPlaybackTime(3) on a stopped source, the
  // next Play begins at 3 s and the one after it at 0.
  const float start = startTime_;
  startTime_ = 0;
  system->Play(*this, start);
}

void AudioSource::Stop() {
  startTime_ = 0;
  if (system_ && system_ == AudioSystem::Current()) system_->Stop(*this);
}

void AudioSource::Pause() {
  if (system_ && system_ == AudioSystem::Current()) system_->Pause(*this);
}

void AudioSource::UnPause() {
  if (system_ && system_ == AudioSystem::Current()) system_->UnPause(*this);
}

void AudioSource::PlayOneShot(const AudioClip* other, float volumeScale) {
  if (!other) {
    log::Error("AudioSource on '{}': PlayOneShot with no clip", Owner().Name());
    return;
  }
  if (!IsActiveAndEnabled()) return;
  AudioSystem* system = SystemOrNote();
  if (!system) return;
  system_ = system;
  system->PlayOneShot(*this, *other, volumeScale);
}

bool AudioSource::IsPlaying() const {
  // voice_ stays set until the system's next update, so the backend is asked too whether the clip
  // has already ended.
  return voice_ >= 0 && !paused_ && system_ == AudioSystem::Current() && system_->Playing(*this);
}

float AudioSource::PlaybackTime() const {
  if (voice_ >= 0 && system_ == AudioSystem::Current()) return static_cast<float>(system_->Time(*this));
  return startTime_;
}

void AudioSource::SetPlaybackTime(float seconds) {
  // Written as a negation so that not-a-number becomes 0 along with negative times.
  if (!(seconds >= 0)) seconds = 0;
  if (voice_ >= 0 && system_ == AudioSystem::Current()) {
    system_->Seek(*this, seconds);
  } else {
    startTime_ = seconds;
  }
}

float AudioSource::DistanceGain(float distance) const {
  return RolloffGain(rolloffMode, minDistance, maxDistance, distance);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
