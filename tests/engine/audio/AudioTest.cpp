// The audio system over the headless backend: what plays, at which gain, pitch and direction, and
// how far into its clip.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/TypeRegistry.h"
#include "support/SceneTestContext.h"

namespace {

using engine::AudioSource;
using engine::Vector3;

// A clip of `seconds` at 1 kHz (what it sounds like does not matter here).
std::unique_ptr<engine::AudioClip> Silence(const char* name, float seconds) {
  // One sample per millisecond, with any fraction cut off: 0.25 s gives 250 samples.
  std::vector<float> samples(static_cast<size_t>(seconds * 1000), 0.0f);
  return engine::AudioClip::Create(name, 1, 1000, samples);
}

// Drives the real audio system over a backend that only keeps track of voices. A test changes a
// source, runs ctx.Frame, then reads the voice's gain, pitch and direction from the backend.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    auto backend = std::make_unique<engine::HeadlessAudioBackend>(8);
    // The pointer is taken before the backend is moved into the system, which owns it from then
    // on. It is valid only as long as audio lives.
    heard = backend.get();
    audio = std::make_unique<engine::AudioSystem>(std::move(backend));
    ctx.runtime.AddSystem(audio.get());
  }
  ~AudioTest() override {
    // The runtime was given a plain pointer, and audio is destroyed before ctx because it is
    // declared after it. Without this the runtime would be left holding a dead system.
    ctx.runtime.RemoveSystem(audio.get());
    // The master volume is global, so a value left by one test would scale the gains of the next.
    engine::Audio::SetMasterVolume(1);
  }

  // Built the way a scene file builds it: the fields are set before the source wakes up.
  AudioSource* Source(const char* name, engine::AudioClip* clip, Vector3 at = Vector3::Zero(),
                      bool playOnAwake = true) {
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o = ctx.Create(name);
    o->SetPosition(at);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = clip;
    // Sources loop unless a test turns it off, so a voice does not run out halfway through a test.
    s->loop = true;
    s->playOnAwake = playOnAwake;
    ctx.runtime.EndConstruction();
    return s;
  }
  // The voice playing or paused on `clip`, or null.
  const engine::HeadlessAudioBackend::Voice* Heard(const engine::AudioClip& clip) const {
    // Returns the lowest-numbered voice when several play the same clip. Callers look it up again
    // after each frame, since a voice may have been freed or reused.
    for (int i = 0; i < heard->VoiceCount(); ++i)
      if (heard->VoiceAt(i).clip == &clip) return &heard->VoiceAt(i);
    return nullptr;
  }

  test::SceneTestContext ctx;
  engine::HeadlessAudioBackend* heard = nullptr;
  std::unique_ptr<engine::AudioSystem> audio;
};

TEST_F(AudioTest, PlaybackAdvancesWithPitchLoopsPausesAndEnds) {
  auto clip = Silence("one-second", 1.0f);
  AudioSource* s = Source("engine", clip.get(), Vector3::Zero(), false);
  s->loop = false;
  ctx.Frame(0.1);
  ASSERT_FALSE(s->IsPlaying()) << "playOnAwake is off";

  // One step changes the source, runs a frame and states what holds afterwards. The steps build on
  // each other, so moving or removing one changes the times expected after it. A gain of 0 marks a
  // step after which no voice should be left.
  struct Step {
    const char* what;
    std::function<void()> act;
    double frame;  // real seconds of the frame that follows
    bool playing;
    float time;  // seconds into the clip after the frame
    float gain, pitch;
  };
  // A frame's time passes at the pitch the voice had during it: changes made in a frame are heard
  // from the end of that frame on.
  const Step steps[] = {
      {"play at pitch 2",
       [&] {
         // The frame in which Play is called adds nothing to the time, so it stays at 0. The next
         // step then advances 0.1 s * 2 = 0.2 s.
         s->pitch = 2;
         s->volume = 0.6f;
         s->Play();
       },
       0.1, true, 0.0f, 0.6f, 2.0f},
      {"0.1 s at pitch 2", [] {}, 0.1, true, 0.2f, 0.6f, 2.0f},
      {"volume and pitch change",
       [&] {
         // This frame still runs at the old pitch of 2, taking the time from 0.2 to 0.2 + 0.2*2 =
         // 0.6 s, while the new gain and pitch already show on the voice at its end.
         s->volume = 0.3f;
         s->pitch = 0.5f;
       },
       0.2, true, 0.6f, 0.3f, 0.5f},
      {"pause holds the time", [&] { s->Pause(); }, 0.3, false, 0.6f, 0.3f, 0.5f},
      {"unpause, looping",
       [&] {
         // Playback resumes at pitch 0.5: 0.6 + 0.2*0.5 = 0.7 s. The next step adds 0.8*0.5 = 0.4
         // s and reaches 1.1 s, which wraps to 0.1 s in the one-second clip.
         s->UnPause();
         s->loop = true;
       },
       0.2, true, 0.7f, 0.3f, 0.5f},
      {"loop wraps past the end", [] {}, 0.8, true, 0.1f, 0.3f, 0.5f},
      {"no loop, faster",
       [&] {
         // Again the old pitch governs this frame: 0.1 + 0.2*0.5 = 0.2 s. The last step adds 0.5*2
         // = 1.0 s, passes the end with looping off, and the source stops with its time back at 0.
         s->loop = false;
         s->pitch = 2;
       },
       0.2, true, 0.2f, 0.3f, 2.0f},
      {"plays to the end and stops", [] {}, 0.5, false, 0.0f, 0.0f, 0.0f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ctx.Frame(step.frame);
    EXPECT_EQ(s->IsPlaying(), step.playing);
    EXPECT_NEAR(s->PlaybackTime(), step.time, 1e-4);
    // A paused source takes this branch too: it is not playing, but it keeps its voice with the
    // gain and pitch unchanged.
    if (step.gain > 0) {
      ASSERT_NE(Heard(*clip), nullptr);
      EXPECT_FLOAT_EQ(Heard(*clip)->params.gain, step.gain);
      EXPECT_FLOAT_EQ(Heard(*clip)->params.pitch, step.pitch);
    } else {
      EXPECT_EQ(audio->VoicesInUse(), 0) << "the voice goes back to the pool";
    }
  }

  // A time set while stopped is where the next Play starts.
  s->SetPlaybackTime(0.25f);
  s->Play();
  // The time is still 0.25 s after a tenth of a second, because the frame that starts a voice does
  // not advance it.
  ctx.Frame(0.1);
  EXPECT_NEAR(s->PlaybackTime(), 0.25f, 1e-4);
  // Destroying the clip stops what plays it.
  clip.reset();
  // The source's reference does not own the clip. Once the clip is gone it reads as null, and the
  // voice has been released without waiting for another frame.
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(audio->VoicesInUse(), 0);
  EXPECT_FALSE(s->clip);
}

TEST_F(AudioTest, PositionalGainAndDirectionFollowDistanceRolloffAndBlend) {
  auto clip = Silence("hum", 10.0f);
  struct Row {
    const char* what;
    engine::AudioRolloffMode mode;
    float minDistance, maxDistance, blend, volume;
    Vector3 source;
    engine::Quaternion listener;
    float gain;
    Vector3 direction;
  };
  using M = engine::AudioRolloffMode;
  const auto ahead = engine::Quaternion::Identity();
  // Turned to face +x, the listener has world +x straight ahead, which is +z in its own space, and
  // world +z on its left, which is -x. The last two rows check this.
  const auto facingRight = engine::Quaternion::LookRotation(Vector3::Right());
  // Logarithmic gain is minDistance / distance, with the distance held between min and max: 1/10 =
  // 0.1, and at 100 m 1/50 = 0.02. Linear gain falls from 1 at min to 0 at max: 1 - (12-2)/(22-2)
  // = 0.5. The blend mixes this with a flat gain of 1, so half blend at 10 m gives 0.5*1 + 0.5*0.1
  // = 0.55. Volume multiplies the result: 0.5 * 1/4 = 0.125.
  const Row rows[] = {
      {"log, inside min", M::Logarithmic, 1, 50, 1, 1, {0.5f, 0, 0}, ahead, 1.0f, {1, 0, 0}},
      {"log, 10 m: min / d", M::Logarithmic, 1, 50, 1, 1, {10, 0, 0}, ahead, 0.1f, {1, 0, 0}},
      {"log, past max holds min / max", M::Logarithmic, 1, 50, 1, 1, {0, 0, 100}, ahead, 0.02f, {0, 0, 1}},
      {"linear, half-way", M::Linear, 2, 22, 1, 1, {-12, 0, 0}, ahead, 0.5f, {-1, 0, 0}},
      {"linear, past max", M::Linear, 2, 22, 1, 1, {30, 0, 0}, ahead, 0.0f, {1, 0, 0}},
      {"half blend mixes flat and faded",
       M::Logarithmic,
       1,
       50,
       0.5f,
       1,
       {10, 0, 0},
       ahead,
       0.55f,
       {0.70710678f, 0, 0.70710678f}},
      {"flat: no fade, no direction", M::Logarithmic, 1, 50, 0, 1, {10, 0, 0}, ahead, 1.0f, {0, 0, 0}},
      {"volume scales the fade", M::Logarithmic, 1, 50, 1, 0.5f, {0, 4, 0}, ahead, 0.125f, {0, 1, 0}},
      {"listener facing +x hears +x ahead",
       M::Logarithmic,
       1,
       50,
       1,
       1,
       {5, 0, 0},
       facingRight,
       0.2f,
       {0, 0, 1}},
      {"... and +z on its left", M::Logarithmic, 1, 50, 1, 1, {0, 0, 5}, facingRight, 0.2f, {-1, 0, 0}},
  };
  engine::SceneObject* ear = ctx.Create("ear");
  ear->AddComponent<engine::AudioListener>();
  // A single looping source serves all the rows, so each row also checks that changes reach a
  // voice that is already playing.
  AudioSource* s = Source("hum", clip.get());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ear->SetRotation(row.listener);
    s->Owner().SetPosition(row.source);
    s->rolloffMode = row.mode;
    s->minDistance = row.minDistance;
    s->maxDistance = row.maxDistance;
    s->spatialBlend = row.blend;
    s->volume = row.volume;
    ctx.Frame(0.02);
    const auto* v = Heard(*clip);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->params.gain, row.gain, 1e-5);
    EXPECT_NEAR(v->params.direction.x, row.direction.x, 1e-5);
    EXPECT_NEAR(v->params.direction.y, row.direction.y, 1e-5);
    EXPECT_NEAR(v->params.direction.z, row.direction.z, 1e-5);
  }
}

TEST_F(AudioTest, OneShotsPointSoundsAndMasterVolume) {
  auto loop = Silence("idle", 5.0f);
  auto bang = Silence("bang", 0.25f);
  ctx.Create("ear")->AddComponent<engine::AudioListener>();
  AudioSource* s = Source("car", loop.get());
  // No frame has run yet: the source starts as soon as its construction ends.
  ASSERT_TRUE(s->IsPlaying()) << "plays on awake";
  s->volume = 0.8f;

  s->PlayOneShot(bang.get(), 0.5f);
  ctx.Frame(0.02);
  ASSERT_NE(Heard(*bang), nullptr);
  EXPECT_FLOAT_EQ(Heard(*bang)->params.gain, 0.4f);  // the source's volume × the scale
  EXPECT_FALSE(Heard(*bang)->params.loop);
  EXPECT_EQ(audio->VoicesInUse(), 2);
  // The clip lasts 0.25 s, so this frame carries the one-shot past its end while the looping
  // source goes on.
  ctx.Frame(0.3);
  EXPECT_EQ(Heard(*bang), nullptr) << "a one-shot frees its voice when it ends";
  EXPECT_TRUE(s->IsPlaying());

  // Both calls come before any frame, so the one-shot holds a voice at once and Stop has to
  // release it together with the loop.
  s->PlayOneShot(bang.get());
  s->Stop();
  EXPECT_EQ(audio->VoicesInUse(), 0) << "Stop silences the source's one-shots too";

  EXPECT_TRUE(engine::Audio::PlayClipAtPoint(bang.get(), {0, 0, 5}, 0.5f));
  ctx.Frame(0.02);
  ASSERT_NE(Heard(*bang), nullptr);
  EXPECT_NEAR(Heard(*bang)->params.gain, 0.1f, 1e-6);  // 0.5 × (1 m / 5 m)
  EXPECT_NEAR(Heard(*bang)->params.direction.z, 1.0f, 1e-6);
  EXPECT_FALSE(engine::Audio::PlayClipAtPoint(nullptr, {0, 0, 0}));
  EXPECT_TRUE(ctx.log.Contains("PlayClipAtPoint: no clip"));

  struct Row {
    float set, expected;
  };
  // Values are clamped to 0..1, so 2 becomes 1 and -1 becomes 0. NaN is refused with a log
  // message, and the volume then reads 0, as it did after the row before.
  for (const Row& row : {Row{0.25f, 0.25f}, Row{2.0f, 1.0f}, Row{-1.0f, 0.0f},
                         Row{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
    engine::Audio::SetMasterVolume(row.set);
    ctx.Frame(0.02);
    EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), row.expected);
    EXPECT_FLOAT_EQ(heard->MasterGain(), row.expected);
  }
  EXPECT_TRUE(ctx.log.Contains("master volume that is not a number is refused"));
}

TEST_F(AudioTest, ListenerIsTheAudioListenerElseTheMainCameraElseTheOrigin) {
  auto clip = Silence("hum", 5.0f);
  AudioSource* s = Source("hum", clip.get(), {0, 0, 4});
  s->spatialBlend = 1;
  // Runs a frame first, so that changes to the listener take effect, then reads the gain. With no
  // voice it returns -1, which fails the comparison instead of dereferencing null.
  auto gain = [&] {
    ctx.Frame(0.02);
    return Heard(*clip) ? Heard(*clip)->params.gain : -1.0f;
  };
  EXPECT_NEAR(gain(), 0.25f, 1e-6) << "the origin, 4 m away";

  engine::SceneObject* camera = ctx.Create("camera");
  // The tag alone makes this object the fallback listener. It stands at z = -6 and the source at z
  // = 4, so the distance is 10 m and the gain 1/10.
  camera->SetTag("MainCamera");
  camera->SetPosition({0, 0, -6});
  EXPECT_NEAR(gain(), 0.1f, 1e-6) << "the main camera, 10 m away";

  engine::SceneObject* ear = ctx.Create("ear");
  ear->SetPosition({0, 0, 2});
  // An enabled listener takes precedence over the camera, which is still in the scene: from z = 2
  // to z = 4 is 2 m, a gain of 1/2.
  ear->AddComponent<engine::AudioListener>();
  EXPECT_NEAR(gain(), 0.5f, 1e-6) << "the listener, 2 m away";

  ctx.Create("second ear")->AddComponent<engine::AudioListener>();
  // Two frames run with two listeners, yet the count below is 1: the message is given once, not on
  // every frame.
  gain();
  gain();
  EXPECT_EQ(ctx.log.Count("audio listeners are enabled; only the one on 'ear' hears"), 1);
}

TEST(AudioTypes, SourceFieldsAreRegisteredAndCopiedWithTemplates) {
  engine::RegisterAudioTypes();
  const engine::TypeInfo* type = engine::TypeRegistry::Global().Find("AudioSource");
  ASSERT_NE(type, nullptr);
  for (const char* field : {"clip", "loop", "volume", "pitch", "spatialBlend", "playOnAwake", "minDistance",
                            "maxDistance", "rolloffMode"})
    EXPECT_NE(type->FindField(field), nullptr) << field;
  EXPECT_NE(engine::TypeRegistry::Global().Find("AudioListener"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Global().Find("AudioClip"), nullptr);

  // This context has no audio system added, so the test is about the fields alone and nothing
  // plays.
  test::SceneTestContext ctx;
  auto clip = Silence("horn", 1.0f);
  auto* original = ctx.Create("horn")->AddComponent<AudioSource>();
  original->clip = clip.get();
  original->loop = true;
  original->volume = 0.3f;
  original->pitch = 1.7f;
  original->spatialBlend = 1;
  original->playOnAwake = false;
  original->minDistance = 2;
  original->maxDistance = 40;
  original->rolloffMode = engine::AudioRolloffMode::Linear;
  const auto* copy = ctx.runtime.Instantiate(original->Owner())->GetComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  // The copy refers to the same clip object; the sound data is not duplicated.
  EXPECT_EQ(copy->clip.Get(), clip.get());
  EXPECT_TRUE(copy->loop);
  EXPECT_FLOAT_EQ(copy->volume, 0.3f);
  EXPECT_FLOAT_EQ(copy->pitch, 1.7f);
  EXPECT_FLOAT_EQ(copy->spatialBlend, 1);
  EXPECT_FALSE(copy->playOnAwake);
  EXPECT_FLOAT_EQ(copy->minDistance, 2);
  EXPECT_FLOAT_EQ(copy->maxDistance, 40);
  EXPECT_EQ(copy->rolloffMode, engine::AudioRolloffMode::Linear);
}

}  // namespace

namespace {

// Reuses the fixture as it is, including its pool of 8 voices, on which the limits below depend.
class OneShotLimitTest : public AudioTest {};

TEST_F(OneShotLimitTest, APileUpOfOneShotsNeverTakesTheLoopsVoices) {
  auto loop = Silence("engine", 5.0f);
  auto bang = Silence("bang", 1.0f);
  AudioSource* engineSource = Source("engine", loop.get());
  // These two sources have no clip of their own and do not start by themselves, so they take
  // voices only through PlayOneShot.
  AudioSource* hits = Source("hits", nullptr, Vector3::Zero(), false);
  AudioSource* other = Source("other hits", nullptr, Vector3::Zero(), false);
  ASSERT_EQ(audio->OneShotVoiceLimit(), 4) << "half of the 8 voices";

  // The per-source limit holds the seven calls to 4 voices, which already fills the pool's share
  // of 4. Every one-shot after that has to displace an older one. The clip lasts a full second, so
  // none ends by itself during the test.
  for (int i = 0; i < 7; ++i) hits->PlayOneShot(bang.get());
  EXPECT_EQ(audio->OneShotsInUse(), engine::AudioSystem::kOneShotsPerSource) << "one source layers at most 4";
  for (int i = 0; i < 3; ++i) other->PlayOneShot(bang.get());
  // A full share does not make the call fail: it still returns true, since an older one-shot makes
  // room.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(engine::Audio::PlayClipAtPoint(bang.get(), {0, 0, 3}));
  EXPECT_EQ(audio->OneShotsInUse(), 4) << "the pool's share: the oldest gave way";
  EXPECT_TRUE(engineSource->IsPlaying()) << "the loop keeps its voice";
  ctx.Frame(0.02);
  // One voice for the loop and four for one-shots. Three of the eight stay free, so the message
  // about voices being in use does not appear.
  EXPECT_EQ(heard->PlayingCount(), 5);
  EXPECT_FALSE(ctx.log.Contains("voices are in use"));
}

}  // namespace
