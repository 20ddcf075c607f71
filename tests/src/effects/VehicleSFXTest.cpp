// The vehicle and car sound components over the headless audio backend: which clip each voice plays,
// how loud and at which pitch, on a reference car whose speed and wheel states the test sets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "damage/GlassDO.h"
#include "effects/CarSFX.h"
#include "effects/SoundHelper.h"
#include "effects/VehicleSFX.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/Time.h"
#include "engine/platform/EngineTypes.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using Zavrin::GroundType;
using Zavrin::VehicleSFX;

// Makes a silent mono clip of `seconds` × 1000 samples at rate 1000, so 0.05 s is 50 samples. The
// tests ask the backend which clip plays, for how long and with what gain, so the content can stay
// zero.
std::unique_ptr<AudioClip> Clip(const char* name, float seconds) {
  std::vector<float> samples(static_cast<size_t>(seconds * 1000), 0.0f);
  return AudioClip::Create(name, 1, 1000, samples);
}

// Fills one entry for CollisionEvents or FrictionEvents. In the hit tests the lower bound belongs
// to the band and the upper one does not, so neighbouring bands can share a number without both
// matching.
VehicleSFX::ColissionEvent Band(AudioClip* clip, engine::LayerMask mask, float min, float max) {
  VehicleSFX::ColissionEvent e;
  e.Clip = clip;
  e.CollisionMask = mask;
  e.MinMagnitudeCollision = min;
  e.MaxMagnitudeCollision = max;
  return e;
}

// Upper bound of a band without an end. It cannot serve as a loudness divider, so such a band is
// expected to fall back to the default one.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A reference car in the air (no gravity, no floor) with a "Sounds" object below it. Drive() sets
// its speed with one physics step; after that the physics is held still, so the wheels keep the
// slip and surface the test gives them.
template <typename TVehicle>
class SoundFixture : public ::testing::Test {
 protected:
  // Types and settings come first because the vehicle and the sounds are built through them. The
  // audio system joins the runtime before there is any source, so it is there when the first one
  // wakes.
  SoundFixture() {
    // Copies of sources and the vehicle's look-up of its sound go through the type registry.
    engine::RegisterEngineTypes();
    Zavrin::RegisterGameTypes();
    test::AddGameSettings(ctx);
    // The raw pointer has to be taken before the move, which leaves `backend` empty. The audio
    // system owns the backend from then on, and `heard` is valid as long as `audio` lives.
    auto backend = std::make_unique<engine::HeadlessAudioBackend>(32);
    heard = backend.get();
    audio = std::make_unique<engine::AudioSystem>(std::move(backend));
    ctx.runtime.AddSystem(audio.get());
    asphalt = test::MakeGroundConfig(GroundType::Asphalt, 1);
    sand = test::MakeGroundConfig(GroundType::Sand, 0.5f);
    gravel = test::MakeGroundConfig(GroundType::Gravel, 0.8f);
    car = test::CreateWheeledVehicle<TVehicle>(ctx, {0, 20, 0});
    car.body->useGravity = false;
  }
  // Drive() leaves the global fixed step at 1000 s, which would stop the physics of later tests in
  // the same process. The system leaves the runtime here because `audio` is declared after `ctx`
  // and so is destroyed before it; the runtime would otherwise keep a dangling pointer.
  ~SoundFixture() override {
    engine::Time::SetFixedDeltaTime(0.02f);
    ctx.runtime.RemoveSystem(audio.get());
  }

  // Hangs a source on its own child of `sounds`, so it can be called only once Build() has created
  // that object, for instance from a `configure` callback. A source with a clip loops; one
  // without, like "Effects", is left for one-shot sounds.
  AudioSource* AddSource(const char* name, AudioClip* clip, bool playOnAwake = false) {
    auto* s = ctx.Create(name, sounds)->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = clip != nullptr;
    s->playOnAwake = playOnAwake;
    return s;
  }
  // Builds the sound object; `configure` fills the component before it wakes.
  template <typename TSound>
  TSound* Build(const std::function<void(TSound&)>& configure) {
    // Nothing made in the batch wakes before EndConstruction(), so the component finds its
    // sources, ground entries and whatever `configure` adds already in place when it does. Clips
    // handed over in `configure` are owned by the test and must stay alive while sounds use them.
    ctx.runtime.BeginConstruction();
    sounds = ctx.Create("Sounds", car.root);
    wheels = AddSource("Wheels", roll.get());
    friction = AddSource("Friction", scrape.get());
    effects = AddSource("Effects", nullptr);
    auto* sfx = sounds->template AddComponent<TSound>();
    sfx->WheelsEffectSourceRef = wheels;
    sfx->FrictionEffectSourceRef = friction;
    sfx->OtherEffectsSource = effects;
    // The order matters: a surface without an entry borrows the clips of the first one, so asphalt
    // at the front makes `roll` the loop expected on gravel. Gravel is left out on purpose for
    // that test.
    sfx->GroundSounds = {Ground(GroundType::Asphalt, roll.get(), squeal.get()),
                         Ground(GroundType::Sand, sandRoll.get(), sandSlide.get())};
    // Build<...>({}) passes an empty function, and calling that would throw.
    if (configure) configure(*sfx);
    ctx.runtime.EndConstruction();
    // One frame lets the component start and update once before the test looks at it. It also
    // moves the clock on by 0.02 s, which counts towards the quiet time after loading.
    ctx.Frame(0.02);
    return sfx;
  }
  static VehicleSFX::GroundSound Ground(GroundType type, AudioClip* idle, AudioClip* slip) {
    VehicleSFX::GroundSound g;
    g.GroundType = type;
    g.IdleGroundClip = idle;
    g.SlipGroundClip = slip;
    return g;
  }

  // Gives the car `speed` m/s, then holds the physics still.
  void Drive(float speed) {
    // An earlier Drive() may have left the step at 1000 s, so the normal one is restored before
    // stepping. The single step lets the vehicle take up its new speed. With the step back at 1000
    // s, frames adding up to a few seconds never reach another physics step, so speed, slip and
    // suspension values stay as set.
    engine::Time::SetFixedDeltaTime(0.02f);
    car.body->SetVelocity({0, 0, speed});
    car.body->SetAngularVelocity({0, 0, 0});
    ctx.Step(1);
    engine::Time::SetFixedDeltaTime(1000);
  }
  // Wheels 0 and 1 get `front`, wheels 2 and 3 get `rear`. Call it after Drive(), whose physics
  // step would work out slip and surface anew. The configs are passed by pointer, so they should
  // outlive their use by the wheels; the fixture keeps them as members.
  void SetWheels(float slip, const Zavrin::GroundConfig* front, const Zavrin::GroundConfig* rear) {
    for (int i = 0; i < 4; ++i) {
      car.wheels[i]->SlipNormalized = slip;
      car.wheels[i]->SetCurrentGroundConfig(i < 2 ? front : rear);
    }
  }
  // At the default length 50 frames make one second, so the counts in the tests read as times: 10
  // frames are 0.2 s, 30 are 0.6 s.
  void Frames(int n, double seconds = 0.02) {
    for (int i = 0; i < n; ++i) ctx.Frame(seconds);
  }
  // A window that breaks on a car is heard through the car's own sound component; on a vehicle that
  // is not a car (a trailer) there is no car above it and nothing plays.
  void BreakAWindow(bool heard) {
    // Inside this method the parameter `heard` hides the backend pointer of the same name; the
    // Heard() helper still reaches the backend.
    auto hard = Clip("hard glass", 0.05f);
    VehicleSFX* sfx = Build<VehicleSFX>([&](VehicleSFX& s) { s.HardShardsClip = hard.get(); });
    Frames(30);  // past the first half second of real time
    ctx.runtime.BeginConstruction();
    engine::SceneObject* o = ctx.Create("windscreen", car.root);
    o->AddComponent<engine::MeshFilter>();
    o->AddComponent<engine::MeshRenderer>();
    auto* window = o->AddComponent<Zavrin::GlassDO>();
    window->SoundShardsType = Zavrin::GlassShardsType::Hard;
    ctx.runtime.EndConstruction();
    // The window needs a frame to wake and look up the sound above it before it is asked for it.
    ctx.Frame(0.02);
    // The window hands out the interface, not the component, so the expected pointer is cast to
    // the same interface type before the comparison.
    EXPECT_EQ(window->VehicleSFX(), heard ? static_cast<Zavrin::IGlassShardsSound*>(sfx) : nullptr);
    window->SetDamage(1000);
    ASSERT_TRUE(window->IsDead());
    // A frame of 1 ms passes the new sound on to the backend while the 0.05 s clip is still
    // running. A normal run of frames would let it end before the check.
    ctx.Frame(0.001);
    EXPECT_EQ(Heard(*hard) != nullptr, heard);
  }
  // Returns null when no voice plays the clip, which the tests use as their proof of silence. It
  // searches by clip, so two sources playing the same clip cannot be told apart here.
  const engine::HeadlessAudioBackend::Voice* Heard(const AudioClip& clip) const {
    return heard->FindPlaying(clip);
  }

  test::SceneTestContext ctx;
  // Not owned: it points into the backend held by `audio`.
  engine::HeadlessAudioBackend* heard = nullptr;
  std::unique_ptr<engine::AudioSystem> audio;
  Zavrin::GroundConfig asphalt, sand, gravel;
  test::WheeledVehicle car;
  engine::SceneObject* sounds = nullptr;
  AudioSource* wheels = nullptr;
  AudioSource* friction = nullptr;
  AudioSource* effects = nullptr;
  // Loops of two seconds, one clip per role, so that the clip a voice plays tells which ground
  // entry or friction event was chosen.
  std::unique_ptr<AudioClip> roll = Clip("roll", 2), squeal = Clip("squeal", 2),
                             sandRoll = Clip("sand roll", 2), sandSlide = Clip("sand slide", 2),
                             scrape = Clip("scrape", 2), heavyScrape = Clip("heavy scrape", 2);
};

using VehicleSoundTest = SoundFixture<Zavrin::VehicleController>;

// Runs the rows one after another on the same component, so each starts from the volume and clip
// the previous one left. That also covers the change from rolling to skidding and back.
TEST_F(VehicleSoundTest, WheelLoopsFollowSlipAndSpeed) {
  VehicleSFX* sfx = Build<VehicleSFX>({});
  ASSERT_TRUE(sfx->Enabled());
  struct Row {
    const char* what;
    float speed, slip;
    AudioClip* clip;  // null: silent and stopped
    float level;
  };
  // Rolling volume is speed / 30 capped at 1: 15 gives 0.5, and 45 would give 1.5 but stays at 1.
  // From a slip of 0.9 the skid clip takes over with slip - 0.5, so 0.9 gives 0.4 and 1.0 gives
  // 0.5.
  const Row rows[] = {
      {"rolling at 15 m/s is half loud", 15, 0, roll.get(), 0.5f},
      {"just under the skid threshold still rolls", 15, 0.89f, roll.get(), 0.5f},
      {"at the threshold the skid clip plays at slip - 0.5", 15, 0.9f, squeal.get(), 0.4f},
      {"a full skid", 15, 1.0f, squeal.get(), 0.5f},
      {"fast rolling is capped at full volume", 45, 0, roll.get(), 1.0f},
      {"standing still fades every loop out, whatever the slip", 0, 1.0f, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Drive(row.speed);
    SetWheels(row.slip, &asphalt, &asphalt);
    // A 0.02 s frame closes 10 × 0.02 = a fifth of the gap to the target, so 200 frames land well
    // within the tolerance. A glide towards zero only gets smaller and smaller, hence the longer
    // run for the silent row.
    Frames(row.clip ? 200 : 800);  // a fade out ends when the volume has run down to nothing
    if (!row.clip) {
      EXPECT_FALSE(wheels->IsPlaying());
      // The whole backend has to be quiet, not just the asphalt source, so a loop left running on
      // another source would show up too.
      EXPECT_EQ(heard->PlayingCount(), 0);
      continue;
    }
    ASSERT_TRUE(wheels->IsPlaying());
    EXPECT_EQ(wheels->clip.Get(), row.clip);
    ASSERT_NE(Heard(*row.clip), nullptr);
    EXPECT_NEAR(wheels->volume, row.level, 1e-3);
    // Pitch follows the volume: a level of 0.5 gives 0.7 + 0.25 = 0.95, and full volume gives 1.2.
    EXPECT_NEAR(wheels->pitch, 0.7f + 0.5f * row.level, 1e-3);
  }
}

TEST_F(VehicleSoundTest, VolumeGlidesTowardsItsTargetAtTenPerSecond) {
  Build<VehicleSFX>({});
  Drive(30);
  SetWheels(0, &asphalt, &asphalt);
  // 30 m/s asks for full volume. The step is the gap × 10 × frame time: 0 + 1 × 0.5 = 0.5, then
  // 0.5 + 0.5 × 0.5 = 0.75. Two frames are needed to tell this from a steady ramp, which would
  // already have reached 1.
  Frames(1, 0.05);  // half of the way to full volume in one 0.05 s frame
  EXPECT_NEAR(wheels->volume, 0.5f, 1e-4);
  Frames(1, 0.05);
  EXPECT_NEAR(wheels->volume, 0.75f, 1e-4);
}

TEST_F(VehicleSoundTest, SurfacesGetTheirOwnLoopsAndAnUnlistedOneUsesTheFirstEntry) {
  VehicleSFX* sfx = Build<VehicleSFX>({});
  Drive(15);
  SetWheels(0, &asphalt, &sand);
  Frames(100);
  ASSERT_NE(Heard(*roll), nullptr) << "front wheels on asphalt";
  ASSERT_NE(Heard(*sandRoll), nullptr) << "rear wheels on sand, at the same time";
  // Remembered before gravel appears, so the later check counts only the entry gravel adds.
  const size_t heardSurfaces = sfx->WheelSounds.size();

  SetWheels(0, &asphalt, &asphalt);
  Frames(800);
  EXPECT_EQ(Heard(*sandRoll), nullptr) << "no wheel on sand: its loop faded out and stopped";
  ASSERT_NE(Heard(*roll), nullptr);

  SetWheels(0, &gravel, &gravel);
  Frames(800);
  ASSERT_EQ(sfx->WheelSounds.size(), heardSurfaces + 1) << "a new source for the new surface";
  // New surfaces are appended, so the latest one is at the back.
  EXPECT_EQ(sfx->WheelSounds.back().first, GroundType::Gravel);
  // Asphalt and gravel both play `roll` here, so looking for the clip in the backend would not
  // show which source is running. The test compares the sources themselves instead.
  const AudioSource* gravelSource = sfx->WheelSounds.back().second.Source.Get();
  ASSERT_NE(gravelSource, nullptr);
  EXPECT_EQ(gravelSource->clip.Get(), roll.get()) << "gravel has no entry: the first entry's clips";
  EXPECT_TRUE(gravelSource->IsPlaying());
  EXPECT_NE(gravelSource, wheels) << "its own source, beside the template";
  EXPECT_FALSE(wheels->IsPlaying()) << "the asphalt loop faded out";
}

// Feeds hand-made collisions straight to the sound component, without any physics contact, so
// layer and magnitude are exactly those of the row.
TEST_F(VehicleSoundTest, HitsPickTheirBandAndScaleWithMagnitude) {
  auto soft = Clip("soft", 0.05f), medium = Clip("medium", 0.05f), hard = Clip("hard", 0.05f),
       fallback = Clip("default", 0.05f), wide = Clip("wide", 0.05f);
  VehicleSFX* sfx = Build<VehicleSFX>([&](VehicleSFX& s) {
    const engine::LayerMask roads = engine::LayerMask::Of(10);
    s.CollisionEvents = {Band(soft.get(), roads, 0, 6), Band(medium.get(), roads, 6, 15),
                         Band(hard.get(), roads, 15, kInf),
                         Band(wide.get(), engine::LayerMask::Of(5), 0, 100)};
    s.DefaultCollisionClip = fallback.get();
  });
  // Hits are played only for a visible vehicle, as the end of the test shows, so visibility is
  // forced on for the rows.
  car.vehicle->_VehicleIsVisible = true;
  car.vehicle->LastCheckVisibleTime = 1e9f;  // no new sample: it stays visible
  engine::SceneObject* wall = ctx.Create("wall");

  struct Row {
    const char* what;
    int layer;
    float magnitude;
    AudioClip* clip;
    float gain;
  };
  // Gain is magnitude / divider, capped at 1, and the divider is the band's upper bound. So 3 in
  // the 0 to 6 band gives 0.5 and 6 in the 6 to 15 band gives 0.4. With no finite bound or no band
  // at all the divider is 20: 15 gives 0.75 and 3 gives 0.15. The bound of 100 counts as 40, so 20
  // gives 0.5.
  const Row rows[] = {
      {"inside the soft band", 10, 3, soft.get(), 0.5f},
      {"the lower bound is inside", 10, 6, medium.get(), 0.4f},
      {"the upper bound is outside", 10, 15, hard.get(), 15.0f / 20},
      {"an open band divides by the default", 10, 10000, hard.get(), 1},
      {"a layer no band lists takes the default clip", 3, 3, fallback.get(), 3.0f / 20},
      {"a divider above 40 counts as 40", 5, 20, wide.get(), 0.5f},
      {"so 40 is already full", 5, 40, wide.get(), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Frames(10);  // past MinTimeBetweenCollisions, and the last hit has ended
    // Guards the row against the previous one: a voice still playing could otherwise be mistaken
    // for the new hit.
    ASSERT_EQ(heard->PlayingCount(), 0);
    wall->SetLayer(row.layer);
    engine::Collision c;
    c.gameObject = wall;
    c.relativeVelocity = {row.magnitude, 0, 0};
    sfx->PlayCollisionSound(car.vehicle, c);
    ctx.Frame(0.001);
    const auto* v = Heard(*row.clip);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->params.gain, row.gain, 1e-5);
  }

  Frames(10);
  engine::Collision c;
  c.gameObject = wall;
  wall->SetLayer(10);
  c.relativeVelocity = {3, 0, 0};
  sfx->PlayCollisionSound(car.vehicle, c);
  Frames(1, 0.05);
  // The second hit falls into the medium band while the first was soft, so a missing medium voice
  // can only mean that the second was refused. The pause between hits is therefore shared by the
  // bands.
  c.relativeVelocity = {10, 0, 0};
  sfx->PlayCollisionSound(car.vehicle, c);
  ctx.Frame(0.001);
  EXPECT_EQ(Heard(*medium), nullptr) << "0.05 s after a hit: too soon for another";

  car.vehicle->_VehicleIsVisible = false;
  // Lets the pause between hits pass first, so that the silence below comes from the vehicle being
  // unseen and not from the throttle.
  Frames(10);
  sfx->PlayCollisionSound(car.vehicle, c);
  ctx.Frame(0.001);
  EXPECT_EQ(heard->PlayingCount(), 0) << "an unseen vehicle makes no hit sounds";
}

// One contact is reported and then only time passes, which shows the scrape fading on its own
// unless a new contact renews it.
TEST_F(VehicleSoundTest, ScrapesFadeOverTheFrictionTimeAndNeedSpeed) {
  VehicleSFX* sfx = Build<VehicleSFX>([&](VehicleSFX& s) {
    s.DefaultFrictionClip = heavyScrape.get();
    s.FrictionEvents = {Band(scrape.get(), engine::LayerMask::Everything(), 0, 8)};
  });
  engine::SceneObject* wall = ctx.Create("wall");
  auto* collider = wall->AddComponent<engine::BoxCollider>();
  engine::Collision c;
  c.collider = collider;
  c.gameObject = wall;
  c.relativeVelocity = {4, 0, 0};

  Drive(0.5f);
  sfx->PlayCollisionStayAction(car.vehicle, c);
  ctx.Frame(0.02);
  EXPECT_FALSE(friction->IsPlaying()) << "below 1 m/s there is no scrape";

  Drive(15);
  sfx->PlayCollisionStayAction(car.vehicle, c);
  // Checked before any frame has run: the contact call itself starts the source, and the updates
  // afterwards only shape it.
  ASSERT_TRUE(friction->IsPlaying()) << "the template carries the scrape clip of the band";
  // Loudness at the moment of contact, speed / 30, so 15 m/s gives 0.5.
  const float k = 15.0f / 30;
  struct Row {
    double after;  // seconds since the contact
    float volume;
  };
  double t = 0;
  // Over a friction time of 0.5 s the volume is k × (1 - t / 0.5): after 0.1 s it is 0.4, after
  // 0.25 s 0.25, after 0.4 s 0.1. Pitch depends on speed alone and stays at 0.4 + 0.8 × 0.5 = 0.8.
  // `after` counts from the contact, so each frame is as long as the difference to the row before.
  for (const Row& row : {Row{0.1, k * 0.8f}, Row{0.25, k * 0.5f}, Row{0.4, k * 0.2f}}) {
    Frames(1, row.after - t);
    t = row.after;
    EXPECT_NEAR(friction->volume, row.volume, 1e-3) << row.after;
    EXPECT_NEAR(friction->pitch, 0.4f + 0.8f * k, 1e-4);
    EXPECT_TRUE(friction->IsPlaying());
  }
  // Brings the time since the contact to 0.51 s, just over the limit.
  Frames(1, 0.11);
  EXPECT_FALSE(friction->IsPlaying()) << "past PlayFrictionTime the scrape stops";
  EXPECT_FLOAT_EQ(friction->volume, 0);

  // 12 lies outside the only band, 0 to 8, so the default friction clip is chosen. A different
  // clip gets a source of its own beside the template's.
  c.relativeVelocity = {12, 0, 0};
  sfx->PlayCollisionStayAction(car.vehicle, c);
  ASSERT_EQ(sfx->FrictionSounds.size(), 2u) << "a fast scrape has no band: the default clip, on a new source";
  EXPECT_EQ(sfx->CurrentFrictionClip, heavyScrape.get());
  ctx.Frame(0.001);
  EXPECT_NE(Heard(*heavyScrape), nullptr);
}

TEST_F(VehicleSoundTest, GlassKindsAreThrottledApart) {
  auto easy = Clip("easy glass", 0.05f), hard = Clip("hard glass", 0.05f);
  VehicleSFX* sfx = Build<VehicleSFX>([&](VehicleSFX& s) {
    s.EasyShardsClip = easy.get();
    s.HardShardsClip = hard.get();
  });
  Frames(30);  // past the first half second of real time
  sfx->PlayGlassShards(Zavrin::GlassShardsType::Hard, {0, 0, 0});
  ctx.Frame(0.001);
  ASSERT_NE(Heard(*hard), nullptr);
  // 0.2 s is enough for the 0.05 s clip to end but not for the 0.5 s throttle to run out. Only
  // then does a missing voice prove that the next hard break was refused.
  Frames(10);
  ASSERT_EQ(Heard(*hard), nullptr);
  sfx->PlayGlassShards(Zavrin::GlassShardsType::Hard, {0, 0, 0});
  sfx->PlayGlassShards(Zavrin::GlassShardsType::Easy, {0, 0, 0});
  sfx->PlayGlassShards(Zavrin::GlassShardsType::Medium, {0, 0, 0});  // no clip: nothing
  ctx.Frame(0.001);
  EXPECT_EQ(Heard(*hard), nullptr) << "a second hard break within 0.5 s is silent";
  EXPECT_NE(Heard(*easy), nullptr) << "the easy kind has its own throttle";
  // Another 0.6 s puts both earlier hard breaks, the heard one and the refused one, more than 0.5
  // s back.
  Frames(30);
  sfx->PlayGlassShards(Zavrin::GlassShardsType::Hard, {0, 0, 0});
  ctx.Frame(0.001);
  EXPECT_NE(Heard(*hard), nullptr);
}

TEST_F(VehicleSoundTest, ABrokenWindowOnAVehicleThatIsNoCarIsSilent) { BreakAWindow(false); }

TEST_F(VehicleSoundTest, TheListenerRidesOnTheVehicleUntilRemoved) {
  VehicleSFX* sfx = Build<VehicleSFX>({});
  // The vehicle and its sound must find each other in both directions: the sound looks up to its
  // parent, the vehicle looks below itself.
  EXPECT_EQ(car.vehicle->VehicleSFX(), sfx) << "the vehicle finds its sound below it";
  sfx->AddStudioListiner();
  // The listener is put on the vehicle's root, not on the sound object that adds it.
  auto* listener = car.root->GetComponent<engine::AudioListener>();
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(engine::AudioListener::Enabled().size(), 1u);
  listener->SetEnabled(false);
  sfx->AddStudioListiner();
  EXPECT_EQ(car.root->GetComponent<engine::AudioListener>(), listener) << "enabled again, not added twice";
  // AudioListener has a static Enabled() listing the active listeners, which hides the inherited
  // flag of the same name; the qualified call reaches the flag.
  EXPECT_TRUE(listener->Component::Enabled());
  sfx->RemoveStudioListiner();
  EXPECT_EQ(engine::AudioListener::Enabled().size(), 0u);
  // Removal switches the listener off at once, but the component itself is gone only after a
  // frame.
  ctx.Frame(0.02);
  EXPECT_EQ(car.root->GetComponent<engine::AudioListener>(), nullptr);

  engine::SceneObject* walker = ctx.Create("walker");
  // Called twice on purpose: the second call must find the listener already there and add no
  // other.
  Zavrin::SoundHelper::TryAddAudioListiner(*walker);
  Zavrin::SoundHelper::TryAddAudioListiner(*walker);
  std::vector<engine::AudioListener*> found;
  walker->GetComponents(found);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_FALSE(Zavrin::SoundHelper::SoundSupportSplitScreen());
}

TEST_F(VehicleSoundTest, SuspensionThumpsByTravelNeverInTheFirstHalfSecond) {
  auto low = Clip("thump low", 0.05f), medium = Clip("thump medium", 0.05f), high = Clip("thump high", 0.05f);
  VehicleSFX* sfx = Build<VehicleSFX>([&](VehicleSFX& s) {
    s.LowSuspensionClip = low.get();
    s.MediumSuspensionClip = medium.get();
    s.HighSuspensionClip = high.get();
  });
  Drive(0);  // the wheels keep the travel the test gives them
  const float distance = car.colliders[0]->suspensionDistance;
  ASSERT_GT(distance, 0);
  // The strongest living wheel decides; travel value = diff × suspension distance × 10.
  auto jolt = [&](float travel) {
    // The other wheels get a small non-zero movement, so the test also shows that the strongest
    // wheel decides rather than the first or the last. Dividing by distance × 10 undoes the
    // component's own scaling, so `travel` is directly the value compared with the bands.
    for (Zavrin::Wheel* w : car.wheels) w->SuspensionPosDiff = 0.01f;
    car.wheels[2]->SuspensionPosDiff = travel / (distance * 10);
    sfx->PerPhysicsStep();
    ctx.Frame(0.001);
  };
  // Makes sure the setup has not already used up the quiet time; otherwise the silence below would
  // prove nothing.
  ASSERT_LT(engine::Time::TimeSinceLevelLoad(), 0.5);
  jolt(0.9f);
  EXPECT_EQ(heard->PlayingCount(), 0) << "the first half second after loading is quiet";
  // A thump refused for being too early leaves no time stamp, so it does not hold back the first
  // real one.
  EXPECT_TRUE(sfx->LastPlaySoundTime.empty());
  Frames(30);

  struct Row {
    const char* what;
    float travel;
    AudioClip* clip;  // null: no thump
  };
  // The high band includes its lower bound: exactly 0.6 already plays the high clip, while 0.5 is
  // medium, 0.3 is low and 0.1 is silent.
  const Row rows[] = {
      {"high band", 0.7f, high.get()},
      {"medium band", 0.5f, medium.get()},
      {"low band", 0.3f, low.get()},
      {"below every band", 0.1f, nullptr},
      {"exactly the high bound", 0.6f, high.get()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Frames(15);  // past MinTimeBetweenSuspensionSounds; the last thump has ended
    jolt(row.travel);
    if (row.clip) {
      EXPECT_NE(Heard(*row.clip), nullptr);
    } else {
      EXPECT_EQ(heard->PlayingCount(), 0);
    }
  }
  Frames(15);
  jolt(0.7f);
  ASSERT_NE(Heard(*high), nullptr);
  Frames(5);  // 0.1 s later
  jolt(0.7f);
  jolt(0.45f);
  EXPECT_EQ(heard->PlayingCount(), 1) << "the high band is throttled and does not fall back to medium";
  // Wheel 2 carries the strong movement in jolt(). Once it is dead only the small movements of the
  // others are left, and those are too weak for a thump.
  car.wheels[2]->Health = 0;  // a dead wheel does not count
  Frames(15);
  jolt(0.7f);
  EXPECT_EQ(heard->PlayingCount(), 0);
}

// Stands outside the fixture, which always builds a vehicle. Both components must report the
// object's name, switch themselves off and bear later calls without a vehicle. The car version
// reports with the base class's message.
TEST(VehicleSoundBadInput, WithoutAVehicleItSaysSoAndStaysQuiet) {
  test::SceneTestContext ctx;
  ctx.runtime.BeginConstruction();
  auto* sfx = ctx.Add<VehicleSFX>("lonely sounds");
  auto* car = ctx.Add<Zavrin::CarSFX>("lonely car sounds");
  ctx.runtime.EndConstruction();
  ctx.Frame(0.02);
  EXPECT_TRUE(ctx.log.Contains("[lonely sounds] VehicleSFX without VehicleController in parent"));
  EXPECT_TRUE(ctx.log.Contains("[lonely car sounds] VehicleSFX without VehicleController in parent"));
  EXPECT_FALSE(sfx->Enabled());
  EXPECT_FALSE(car->Enabled());
  sfx->AddStudioListiner();  // nothing to put it on
  EXPECT_EQ(engine::AudioListener::Enabled().size(), 0u);
}

// --- the car ---------------------------------------------------------------------------------------------

using CarSoundTest = SoundFixture<Zavrin::CarController>;

// Uses the plain VehicleSFX just like its counterpart on the non-car vehicle, so the type of
// vehicle is the only difference between the two tests.
TEST_F(CarSoundTest, ABrokenWindowIsHeardThroughTheCar) { BreakAWindow(true); }

// Checks the blend as a pure function of the ranges, the source index and the relative revs `r`,
// so it needs no scene. Each row lists one volume per clip.
TEST(CarSoundBlend, EngineLoopVolumesByRpm) {
  const std::vector<float> three{0.3f, 0.6f, 1.0f}, two{0.3f, 1.0f};
  struct Row {
    const char* what;
    const std::vector<float>* ranges;
    float r;
    std::vector<float> volumes;
  };
  // The first loop falls from 1 at 0.3 to 0 at 0.6, so 0.45 gives (0.6 - 0.45) / 0.3 = 0.5. The
  // second rises from 0.1 to 0.3, so 0.2 gives 0.5. With three clips the second must fade again
  // towards the top; with two it is the last loop and stays full.
  const Row rows[] = {
      {"three clips in the middle", &three, 0.45f, {0.5f, 1, 0.25f}},
      {"three clips at idle: only the low loop", &three, 0, {1, 0, 0}},
      {"the middle loop starts at 0.1", &three, 0.1f, {1, 0, 0}},
      {"the middle loop rising", &three, 0.2f, {1, 0.5f, 0}},
      {"three clips at the top: only the high loop", &three, 1, {0, 0, 1}},
      {"the middle loop is silent from 0.9", &three, 0.9f, {0, 0, 1}},
      {"two clips: the second rises from 0.1", &two, 0.2f, {1, 0.5f}},
      {"two clips: full from 0.3", &two, 0.3f, {1, 1}},
      {"two clips: the first fades out to 0.6", &two, 0.45f, {0.5f, 1}},
      {"two clips at the top", &two, 1, {0, 1}},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.volumes.size(); ++i)
      EXPECT_NEAR(Zavrin::CarSFX::EngineSourceVolume(*row.ranges, i, row.r), row.volumes[i], 1e-5)
          << row.what << ", source " << i;
  }
}

TEST_F(CarSoundTest, EngineSourcesAreBuiltAndSinkWithTheEngineOff) {
  auto low = Clip("low", 2), mid = Clip("mid", 2), high = Clip("high", 2);
  AudioSource* engineSource = nullptr;
  Zavrin::CarSFX* sfx = Build<Zavrin::CarSFX>([&](Zavrin::CarSFX& s) {
    // AddSource() works here because Build() has created `sounds` before it calls `configure`. The
    // source starts on waking, with the low clip already in it.
    engineSource = AddSource("Engine", low.get(), true);
    s.EngineSourceRef = engineSource;
    s.LowEngineClip = low.get();
    s.MediumEngineClip = mid.get();
    s.HighEngineClip = high.get();
  });
  ASSERT_TRUE(sfx->Enabled());
  ASSERT_EQ(sfx->EngineSources.size(), 3u);
  EXPECT_EQ(sfx->EngineSourcesRanges, (std::vector<float>{0.3f, 0.6f, 1.0f}));
  EXPECT_EQ(sfx->EngineSources[0].Get(), engineSource) << "the template holds the low clip: it is used";
  EXPECT_EQ(sfx->EngineSources[1]->clip.Get(), mid.get());
  EXPECT_EQ(sfx->EngineSources[2]->clip.Get(), high.get());
  for (int i = 0; i < 3; ++i) {
    // The template is renamed like its copies, so the object names follow the order of the list.
    EXPECT_EQ(sfx->EngineSources[i]->Owner().Name(), "Engine source (" + std::to_string(i) + ")");
    EXPECT_EQ(sfx->EngineSources[i]->pitch, 0) << "engine off at start: silenced by pitch";
  }
  // Last index minus the two copies: the template is third from the end, directly followed by
  // loops 1 and 2.
  EXPECT_EQ(sfx->EngineSources[0]->Owner().SiblingIndex(), sounds->ChildCount() - 1 - 2)
      << "the template moved behind its siblings, then the copies";

  // Holds the physics still, so that engine state and revs stay at zero while only the sound
  // component runs.
  Drive(0);
  ASSERT_FALSE(sfx->Car()->EngineIsOn());
  ASSERT_EQ(sfx->Car()->EngineRPM(), 0);
  // The engine has never run, so the pitch is set by hand as if it had just been switched off.
  sfx->EngineSources[0]->pitch = 1;
  Frames(1, 0.25);
  EXPECT_NEAR(sfx->EngineSources[0]->pitch, 0.75f, 1e-5) << "the run-down pitch sinks at one per second";
  Frames(1, 0.5);
  EXPECT_NEAR(sfx->EngineSources[0]->pitch, 0.25f, 1e-5);
  Frames(1, 0.5);
  // 0.25 - 0.5 would be negative; the pitch must stop at exactly zero.
  EXPECT_EQ(sfx->EngineSources[0]->pitch, 0);
  EXPECT_FALSE(sfx->EngineSources[1]->IsPlaying()) << "the other loops stop while the engine is off";
}

TEST_F(CarSoundTest, WindOnlyForThePlayersCarWithinItsSpeeds) {
  auto windClip = Clip("wind", 4);
  AudioSource* wind = nullptr;
  Zavrin::CarSFX* sfx = Build<Zavrin::CarSFX>([&](Zavrin::CarSFX& s) {
    wind = AddSource("Wind", windClip.get());
    s.SpeedWindSource = wind;
  });
  struct Row {
    const char* what;
    bool player;
    float start, max, speed;
    bool playing;
    float level;
  };
  // Level is (speed - start) / (max - start): (60 - 20) / 80 = 0.5, and 150 gives 1.625, capped at
  // 1. Equal speeds would divide by zero and must simply keep the wind off. A level of -1 means
  // the source stays silent and its volume is not checked.
  const Row rows[] = {
      {"half way between the speeds", true, 20, 100, 60, true, 0.5f},
      {"above the top speed", true, 20, 100, 150, true, 1},
      {"not the player's car", false, 20, 100, 60, false, -1},
      {"equal speeds keep it silent", true, 50, 50, 80, false, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears what the previous row left playing, so IsPlaying() below answers for this row alone.
    wind->Stop();
    car.vehicle->IsPlayerVehicle = row.player;
    sfx->WindSoundStartSpeed = row.start;
    sfx->WindSoundMaxSpeed = row.max;
    Drive(row.speed);
    ctx.Frame(0.02);
    EXPECT_EQ(wind->IsPlaying(), row.playing);
    if (row.level >= 0) {
      // One frame is enough to reach the level, even from 0.5 to 1 between the first two rows: the
      // wind does not glide like the wheel loops. Pitch is 0.95 at half level and 1.5 at full.
      EXPECT_NEAR(wind->volume, row.level, 1e-3);
      EXPECT_NEAR(wind->pitch, 0.4f + 1.1f * row.level, 1e-3);
    }
  }
}

TEST_F(CarSoundTest, TurboBlowOffWhenTheThrottleLiftsAtMostOncePerSecondOfRealTime) {
  auto whistle = Clip("whistle", 2), blowOff = Clip("blow-off", 0.05f);
  auto* carController = static_cast<Zavrin::CarController*>(car.vehicle);
  carController->Engine.EnableTurbo = true;
  AudioSource* turbo = nullptr;
  Zavrin::CarSFX* sfx = Build<Zavrin::CarSFX>([&](Zavrin::CarSFX& s) {
    turbo = AddSource("Turbo", whistle.get(), true);
    s.TurboSource = turbo;
    s.TurboBlowOffClip = blowOff.get();
  });
  auto* driver = car.root->AddComponent<test::ScriptedCarControl>();
  carController->SetCarControl(driver);
  carController->StartEngine();
  // Wheels in the air: full throttle spools the turbo up at once.
  driver->acceleration = 1;
  // The limit of 100 steps keeps the loop from hanging if the turbo never builds up; the assertion
  // after it then fails the test. Drive() is not used here, so the physics runs at its normal
  // step.
  for (int i = 0; i < 100 && carController->CurrentTurbo() < 0.6f; ++i) ctx.Step();
  ASSERT_GT(carController->CurrentTurbo(), 0.6f);
  EXPECT_NEAR(turbo->volume, sfx->MaxTurboVolume * carController->CurrentTurbo(), 0.05f);
  EXPECT_EQ(Heard(*blowOff), nullptr) << "no blow-off on the throttle";

  int blowOffs = 0;
  // Takes the foot off for five steps and counts how often the clip goes from silent to playing.
  // The clip can be heard over more than one step, so counting the steps themselves would count
  // one blow-off twice. The throttle goes back on at the end, so the turbo recovers before the
  // next lift.
  auto lift = [&] {
    driver->acceleration = 0;
    bool was = false;
    for (int i = 0; i < 5; ++i) {
      ctx.Step();
      const bool now = Heard(*blowOff) != nullptr;
      if (now && !was) ++blowOffs;  // a new one started
      was = now;
    }
    driver->acceleration = 1;
  };
  // Steps on the throttle until the real clock reaches the given time. The check on the turbo
  // matters for the silent case: without pressure a lift would make no sound for a reason other
  // than the throttle.
  auto runUntilReal = [&](double seconds) {
    while (engine::Time::RealtimeSinceStartup() < seconds) ctx.Step();
    ASSERT_GT(carController->CurrentTurbo(), 0.2f);
  };
  lift();
  EXPECT_EQ(blowOffs, 1) << "lifting off with the turbo up blows off";
  const double first = engine::Time::RealtimeSinceStartup();
  const double firstGame = engine::Time::GameTime();
  // Half speed: a second of real time is half a second of game time.
  engine::Time::SetTimeScale(0.5f);
  runUntilReal(first + 0.6);
  lift();
  EXPECT_EQ(blowOffs, 1) << "0.6 s of real time after the last one: too soon";
  runUntilReal(first + 1.3);
  // At half speed about 1.3 s of real time is only some 0.65 s of game time. A limit measured in
  // game time would still refuse the next blow-off, so hearing it proves that the real clock
  // counts.
  ASSERT_LT(engine::Time::GameTime() - firstGame, 1.0) << "under a second of game time";
  lift();
  EXPECT_EQ(blowOffs, 2) << "more than a second of real time has passed, though less of game time";
  // The time scale is global and would slow down the tests that follow.
  engine::Time::SetTimeScale(1);
}

}  // namespace

#include <fstream>
#include <iterator>

#include "engine/assets/ContentJson.h"
#include "engine/assets/Template.h"
#include "engine/physics/RigidBody.h"
#include "support/ShippedContent.h"

namespace {

// The shipped hatchback, written into a scene with its high engine loop pointing at a file that is
// not there: the log names the file and the field, the engine blends the two loops it has, and the
// game runs on.
TEST(CarSoundContent, AMissingEngineLoopIsNamedAndTheOthersBlend) {
  test::ShippedContent content;
  std::ifstream in(std::string(ZAVRIN_SOURCE_DIR) + "/assets/templates/cars/Hatchback.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string loop = "sounds/engine/petrol4_high.wav";
  const size_t at = text.find(loop);
  // If the template stops naming this file, the test fails here instead of running on an unchanged
  // car that has all its loops.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, loop.size(), "sounds/engine/gone.wav");
  engine::Json file = engine::Json::parse(text, nullptr, true, true);
  // The template's root object has the form of a scene object, so it can go straight into a
  // scene's object list. It is renamed so that Find("Car") can reach it.
  engine::Json root = file["root"];
  root["name"] = "Car";
  engine::Json scene = engine::Json::object();
  scene["objects"] = engine::Json::array({root});
  // Loading must succeed although a sound is missing: the gap is logged and does not reject the
  // scene.
  ASSERT_TRUE(
      engine::SceneBuilder::LoadText(content.ctx.Scene(), "scenes/x.json", scene.dump(), &content.store));
  EXPECT_TRUE(content.ctx.log.Contains("CarSFX.HighEngineClip")) << "the field is named";
  EXPECT_TRUE(content.ctx.log.Contains("sounds/engine/gone.wav")) << "and the file";
  content.ctx.Simulate(1);
  auto* car = content.ctx.Scene().Find("Car")->GetComponent<Zavrin::CarController>();
  ASSERT_NE(car, nullptr);
  auto* sfx = dynamic_cast<Zavrin::CarSFX*>(car->VehicleSFX());
  ASSERT_NE(sfx, nullptr);
  EXPECT_TRUE(sfx->Enabled());
  // With the high loop gone the list has no empty slot. The ranges are those of the two-clip blend
  // checked in EngineLoopVolumesByRpm, so the remaining loops cover the whole range of revs.
  EXPECT_EQ(sfx->EngineSources.size(), 2u);
  EXPECT_EQ(sfx->EngineSourcesRanges, (std::vector<float>{0.3f, 1.0f}));
  EXPECT_TRUE(car->EngineIsOn()) << "the car runs on";
}

}  // namespace

namespace {

// A computer car's engine is heard close by and not across the map: the shipped sources fade out
// with distance.
TEST(CarSoundContent, AnotherCarIsHeardNearAndNotFar) {
  test::ShippedContent content;
  auto backend = std::make_unique<engine::HeadlessAudioBackend>(64);
  engine::HeadlessAudioBackend* heard = backend.get();
  engine::AudioSystem audio(std::move(backend));
  // Joins before the cars are created, so their sources have a system to play through. `audio` is
  // a local that dies before `content`, which is why it is taken out again at the end.
  content.ctx.runtime.AddSystem(&audio);
  engine::Template* t = content.store.Load<engine::Template>("templates/cars/Hatchback.json");
  ASSERT_NE(t, nullptr);
  engine::SceneObject* ear = content.ctx.Create("ear");
  ear->AddComponent<engine::AudioListener>();
  struct Row {
    float distance;
    bool heard;
  };
  for (const Row& row : {Row{5, true}, Row{60, true}, Row{200, false}}) {
    SCOPED_TRACE(row.distance);
    content.ctx.runtime.BeginConstruction();
    // `distance` is only the z coordinate; the car also hangs at height 50, so the row with 5 is
    // not a car right beside the listener.
    engine::SceneObject* o = engine::Instantiate(*t, {0, 50, row.distance}, engine::Quaternion::Identity());
    content.ctx.runtime.EndConstruction();
    auto* car = o->GetComponent<Zavrin::CarController>();
    o->GetComponent<engine::RigidBody>()->isKinematic = true;  // hangs where it is, engine idling
    content.ctx.Simulate(1.5);
    ASSERT_TRUE(car->EngineIsOn());
    auto* sfx = dynamic_cast<Zavrin::CarSFX*>(car->VehicleSFX());
    ASSERT_NE(sfx, nullptr);
    const AudioClip* idle = sfx->EngineSources[0]->clip.Get();
    // A voice is expected even for the far car: the loop keeps playing there with a gain of zero
    // instead of being stopped, so it can swell again when the car comes closer.
    const auto* v = heard->FindPlaying(*idle);
    ASSERT_NE(v, nullptr);
    if (row.heard) {
      EXPECT_GT(v->params.gain, 0.05f);
    } else {
      EXPECT_EQ(v->params.gain, 0.0f);
    }
    // The next row's car plays the same clip, and FindPlaying() searches by clip. The old car has
    // to be gone at once, or its voice could be the one measured.
    content.ctx.runtime.DestroyImmediate(o);
  }
  content.ctx.runtime.RemoveSystem(&audio);
}

}  // namespace
