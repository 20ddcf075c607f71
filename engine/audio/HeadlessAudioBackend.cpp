/*
 * Simulates playback by keeping a clock for each voice instead of producing sound. Start sets up a
 * voice, BeginUpdate moves the playing ones on by frame time times pitch, and a clip that reaches
 * its end loops or turns Stopped, which tells the owner to free the voice.
 */
#include "engine/audio/HeadlessAudioBackend.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

HeadlessAudioBackend::HeadlessAudioBackend(int voices)
    : voices_(static_cast<size_t>(voices > 0 ? voices : 1)) {}

void HeadlessAudioBackend::Start(int voice, const AudioClip& clip, const VoiceParams& params, double offset) {
  Voice& v = voices_[voice];
  v.clip = &clip;
  v.state = VoiceState::Playing;
  v.params = params;
  v.length = clip.Length();
  v.time = 0;
  v.fresh = true;
  // Must come last: Seek ignores stopped voices and needs the length and loop flag set above.
  Seek(voice, offset);
}

void HeadlessAudioBackend::Stop(int voice) {
  Voice& v = voices_[voice];
  v.state = VoiceState::Stopped;
  v.clip = nullptr;
  v.time = 0;
}

void HeadlessAudioBackend::Pause(int voice) {
  if (voices_[voice].state == VoiceState::Playing) voices_[voice].state = VoiceState::Paused;
}

void HeadlessAudioBackend::Resume(int voice) {
  if (voices_[voice].state == VoiceState::Paused) voices_[voice].state = VoiceState::Playing;
}

void HeadlessAudioBackend::Seek(int voice, double seconds) {
  Voice& v = voices_[voice];
  if (v.state == VoiceState::Stopped) return;
  v.time = seconds < 0 ? 0 : seconds;
  // Seeking to 5 s in a looping 2 s clip lands at 1 s; without looping the time is held at the end
  // and a later BeginUpdate stops the voice.
  if (v.time >= v.length) v.time = v.params.loop && v.length > 0 ? std::fmod(v.time, v.length) : v.length;
}

void HeadlessAudioBackend::BeginUpdate(double realSeconds) {
  for (Voice& v : voices_) {
    if (v.state != VoiceState::Playing) continue;
    // Without this skip, a sound started during a frame would lose its opening to time that passed
    // before it began.
    if (v.fresh) {
      v.fresh = false;
      continue;
    }
    v.time += realSeconds * v.params.pitch;
    if (v.time < v.length) continue;
    if (v.params.loop && v.length > 0) {
      // The remainder copes with steps longer than the clip: 1.5 s plus 3 s in a 2 s clip lands at
      // 0.5 s.
      v.time = std::fmod(v.time, v.length);
    } else {
      v.state = VoiceState::Stopped;
      v.clip = nullptr;
      v.time = 0;
    }
  }
}

void HeadlessAudioBackend::ForgetClip(const AudioClip& clip) {
  for (int i = 0; i < VoiceCount(); ++i)
    if (voices_[i].clip == &clip) Stop(i);
}

int HeadlessAudioBackend::PlayingCount() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.state == VoiceState::Playing ? 1 : 0;
  return n;
}

const HeadlessAudioBackend::Voice* HeadlessAudioBackend::FindPlaying(const AudioClip& clip) const {
  for (const Voice& v : voices_)
    if (v.state == VoiceState::Playing && v.clip == &clip) return &v;
  return nullptr;
}

}  // namespace engine
