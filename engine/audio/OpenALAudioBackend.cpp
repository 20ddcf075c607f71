/*
 * Drives OpenAL through a device, a context and a fixed set of sources whose indices are the voice
 * numbers. Both ways of opening end in MakeOn, which fills the parallel per-voice arrays that the
 * other methods index. Parameters go through Send, which mutes voices that are held or fading and
 * skips values AL already has. A frame runs from BeginUpdate, which finishes due fades and
 * releases held voices, to EndUpdate, which lets deferred changes take effect. AL calls act on the
 * current context, so the one made here must stay current until the destructor is done.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

ALCdevice* Device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Context(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::Open(std::string& error, int voices) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no OpenAL device could be opened";
    return nullptr;
  }
  // MakeOn takes over the device here and closes it on failure, so no cleanup is needed after it.
  return MakeOn(device, nullptr, error, voices);
}

std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::OpenLoopback(int rate, std::string& error,
                                                                     int voices) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    error = "this OpenAL has no loopback devices (ALC_SOFT_loopback)";
    return nullptr;
  }
  // Extension functions are looked up by name at run time, and a null result for either one counts
  // as having no loopback device.
  auto open =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open && render ? open(nullptr) : nullptr;
  if (!device) {
    error = "no OpenAL loopback device could be opened";
    return nullptr;
  }
  // Name and value pairs ended by a 0; the context is created with this format, which must match
  // the 16-bit stereo that Render writes.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT,
                               ALC_FREQUENCY,
                               rate,
                               0};
  std::unique_ptr<OpenALAudioBackend> backend = MakeOn(device, attributes, error, voices);
  if (!backend) return nullptr;
  backend->renderSamples_ = reinterpret_cast<void (*)(void*, void*, int)>(render);
  backend->loopbackRate_ = rate;
  return backend;
}

void OpenALAudioBackend::Render(int16_t* out, int frames) {
  if (!renderSamples_ || frames <= 0) return;
  renderSamples_(device_, out, frames);
  rendered_ += frames;
}

double OpenALAudioBackend::DeviceSeconds() const {
  // Counting rendered frames makes fades independent of machine speed: at 48000 Hz the 0.04 s fade
  // is over after 1920 rendered frames.
  if (loopbackRate_ > 0) return static_cast<double>(rendered_) / loopbackRate_;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Owns the opened device from the first line on: it is closed by hand until the backend holds it,
// and by the backend's destructor after that.
std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::MakeOn(void* openedDevice, const int* attributes,
                                                               std::string& error, int voices) {
  ALCdevice* device = Device(openedDevice);
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    error = "the OpenAL device opened but no context could be made on it";
    return nullptr;
  }
  std::unique_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
  backend->device_ = device;
  backend->context_ = context;
  if (const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER)) backend->deviceName_ = name;

  // The system does distance and direction itself.
  alDistanceModel(AL_NONE);
  for (int i = 0; i < voices; ++i) {
    ALuint source = 0;
    // Reading the error clears it, so the check below sees only what alGenSources did.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;  // the device's limit
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    backend->sources_.push_back(source);
  }
  // Fewer sources than asked for is fine, as VoiceCount reports the real number; only zero is a
  // failure.
  if (backend->sources_.empty()) {
    error = "the OpenAL device gives no sources";
    return nullptr;
  }
  const size_t n = backend->sources_.size();
  backend->sent_.resize(n);
  backend->playing_.resize(n, nullptr);
  backend->wanted_.resize(n);
  backend->heldSilent_.resize(n, 0);
  backend->fadeEnd_.resize(n);
  backend->fading_.resize(n, 0);
  // Forced, because sent_ already equals the defaults and a plain comparison would send nothing.
  // The arrays must have their size by now, since Send indexes them.
  for (int i = 0; i < backend->VoiceCount(); ++i) backend->Send(i, VoiceParams{}, true);

  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    backend->deferUpdates_ = reinterpret_cast<void (*)()>(alGetProcAddress("alDeferUpdatesSOFT"));
    backend->processUpdates_ = reinterpret_cast<void (*)()>(alGetProcAddress("alProcessUpdatesSOFT"));
    // Both or neither: BeginUpdate tests one pointer and EndUpdate the other, so a lone one would
    // leave updates deferred or processed without a partner.
    if (!backend->deferUpdates_ || !backend->processUpdates_)
      backend->deferUpdates_ = backend->processUpdates_ = nullptr;
  }
  // master_ starts at -1, so this first call differs from it and reaches the AL listener.
  backend->SetMasterGain(1);
  return backend;
}

// Order matters: sources go first because AL will not delete a buffer still attached to one, and
// the context must be current for both. It is then released before being destroyed, and the device
// closes last.
OpenALAudioBackend::~OpenALAudioBackend() {
  if (!sources_.empty()) {
    for (ALuint s : sources_) alSourceStop(s);
    alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
  }
  for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(Context(context_));
  if (device_) alcCloseDevice(Device(device_));
}

unsigned OpenALAudioBackend::BufferFor(const AudioClip& clip) {
  auto it = buffers_.find(clip.Id());
  if (it != buffers_.end()) return it->second;
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  const auto& data = clip.Data();
  alBufferData(buffer, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
               static_cast<ALsizei>(data.size() * sizeof(int16_t)), clip.Frequency());
  if (const ALenum e = alGetError(); e != AL_NO_ERROR)
    log::Error("Audio: OpenAL refused the samples of '{}' ({}); it plays silent", clip.Name(),
               alGetString(e));
  // Stored even when the upload was refused, so the error is logged once and later plays reuse the
  // silent buffer.
  buffers_.emplace(clip.Id(), buffer);
  return buffer;
}

// Remembers the full request in wanted_ but gives AL a gain of 0 while the voice is held silent or
// fading. With force, values are sent even when they match the last ones.
void OpenALAudioBackend::Send(int voice, const VoiceParams& wanted, bool force) {
  const ALuint s = sources_[voice];
  VoiceParams& last = sent_[voice];
  wanted_[voice] = wanted;
  VoiceParams p = wanted;
  if (heldSilent_[voice] || fading_[voice]) p.gain = 0;
  if (force || p.gain != last.gain) alSourcef(s, AL_GAIN, p.gain);
  if (force || p.pitch != last.pitch) alSourcef(s, AL_PITCH, p.pitch);
  if (force || p.loop != last.loop) alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  if (force || !(p.direction == last.direction)) {
    // Our frame is left-handed (z forward), OpenAL's right-handed (forward is -z).
    alSource3f(s, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
  }
  // Keeps the muted gain, not the wanted one. For a held loop wanted at 0.8, sent_ holds 0, so the
  // release in BeginUpdate sees a difference and sends 0.8.
  last = p;
}

void OpenALAudioBackend::Start(int voice, const AudioClip& clip, const VoiceParams& params, double offset) {
  const ALuint s = sources_[voice];
  // Cuts the old clip's fade short; a fading_ flag left set would mute the new clip in Send.
  if (fading_[voice]) StopNow(voice);
  // AL accepts a new buffer only on a source that is not playing or paused.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
  // A one-shot starts from its own silence; a loop may start anywhere in its wave.
  heldSilent_[voice] = params.loop || offset > 0 ? 2 : 0;  // this frame's update and the next
  // Comes after heldSilent_ is set, so a held voice gets gain 0 before it plays. A hold of 2 drops
  // to 1 at the next BeginUpdate and to 0 at the one after, which sends the wanted gain.
  Send(voice, params, true);
  if (offset > 0) alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
  alSourcePlay(s);
  playing_[voice] = &clip;
}

// Returns at once and leaves the source running while it fades; StopFaded ends it later. A second
// call during the fade does not extend it.
void OpenALAudioBackend::Stop(int voice) {
  if (fading_[voice]) return;
  ALint state = 0;
  alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
  // A paused, finished or already silent voice has nothing to fade, so it is stopped on the spot.
  // That includes a loop still held at gain 0.
  if (state != AL_PLAYING || sent_[voice].gain <= 1e-4f) {
    StopNow(voice);
    return;
  }
  fading_[voice] = 1;
  fadeEnd_[voice] = DeviceSeconds() + kFadeSeconds;
  alSourcef(sources_[voice], AL_GAIN, 0);
  sent_[voice].gain = 0;
}

void OpenALAudioBackend::StopNow(int voice) {
  alSourceStop(sources_[voice]);
  alSourcei(sources_[voice], AL_BUFFER, 0);  // so the buffer can be deleted with its clip
  playing_[voice] = nullptr;
  fading_[voice] = 0;
  heldSilent_[voice] = 0;
}

void OpenALAudioBackend::StopFaded() {
  const double now = DeviceSeconds();
  for (int i = 0; i < VoiceCount(); ++i)
    if (fading_[i] && now >= fadeEnd_[i]) StopNow(i);
}

void OpenALAudioBackend::Pause(int voice) { alSourcePause(sources_[voice]); }

void OpenALAudioBackend::Resume(int voice) {
  ALint state = 0;
  alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
  // Only from pause: playing a source that is already playing would restart it from the beginning.
  if (state == AL_PAUSED) alSourcePlay(sources_[voice]);
}

void OpenALAudioBackend::Apply(int voice, const VoiceParams& params) { Send(voice, params, false); }

void OpenALAudioBackend::Seek(int voice, double seconds) {
  alSourcef(sources_[voice], AL_SEC_OFFSET, static_cast<ALfloat>(seconds < 0 ? 0 : seconds));
}

VoiceState OpenALAudioBackend::State(int voice) const {
  // A fading voice already counts as stopped, so it can be given a new clip before its tail ends;
  // Start copes with that.
  if (fading_[voice]) return VoiceState::Stopped;
  ALint state = 0;
  alGetSourcei(sources_[voice], AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return VoiceState::Playing;
  if (state == AL_PAUSED) return VoiceState::Paused;
  return VoiceState::Stopped;
}

double OpenALAudioBackend::Time(int voice) const {
  ALfloat seconds = 0;
  alGetSourcef(sources_[voice], AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenALAudioBackend::SetMasterGain(float gain) {
  if (gain == master_) return;
  master_ = gain;
  alListenerf(AL_GAIN, gain);
}

void OpenALAudioBackend::BeginUpdate(double) {
  StopFaded();
  if (deferUpdates_) deferUpdates_();
  // Loops started in the frame before have been mixed silent for a while: from now on the device
  // glides them up to their gain.
  for (int i = 0; i < VoiceCount(); ++i) {
    // Skips voices that are not held, and counts the others down; only the step from 1 to 0 goes
    // on to Send.
    if (!heldSilent_[i] || --heldSilent_[i] > 0) continue;
    Send(i, wanted_[i], false);
  }
}

void OpenALAudioBackend::EndUpdate() {
  if (processUpdates_) processUpdates_();
}

// Voices are matched by clip address and the buffer by clip id. Fading voices and those that ran
// out by themselves still have their playing_ entry, so they are detached too, which the buffer
// deletion needs.
void OpenALAudioBackend::ForgetClip(const AudioClip& clip) {
  for (int i = 0; i < VoiceCount(); ++i)
    if (playing_[i] == &clip) StopNow(i);
  auto it = buffers_.find(clip.Id());
  if (it == buffers_.end()) return;
  alDeleteBuffers(1, &it->second);
  buffers_.erase(it);
}

}  // namespace engine
