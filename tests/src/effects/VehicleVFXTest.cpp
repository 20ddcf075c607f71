// The vehicle's effects: surface particles by slip and speed, skid marks drawn from a pool, left
// behind, returned and reused, hit effects by layer and strength with their throttle, and the car's
// exhaust, backfire and engine smoke.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bootstrap/GameTypes.h"
#include "damage/DamageableObject.h"
#include "effects/CarVFX.h"
#include "effects/VehicleVFX.h"
#include "engine/assets/Template.h"
#include "engine/core/Random.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "support/VehicleFixture.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;
using Zavrin::CarVFX;
using Zavrin::VehicleVFX;

class VehicleEffects : public ::testing::Test {
 protected:
  VehicleEffects() {
    engine::RegisterEngineTypes();  // the pooled marks are copies of a trail
    Zavrin::RegisterGameTypes();
    test::AddGameSettings(ctx);
    ctx.runtime.AddSystem(&renderer);
    engine::SceneObject* cam = ctx.Create("camera");
    cam->SetTag("MainCamera");
    cam->SetPositionAndRotation({0, 55, -15}, engine::Quaternion::LookRotation(Vector3{0, -5, 15}));
    cam->AddComponent<engine::Camera>();
  }
  ~VehicleEffects() override { ctx.runtime.RemoveSystem(&renderer); }

  // Dust for the asphalt (the default surface) as a template the ground configuration names.
  engine::Template* AddDustTemplate(bool withSystem = true) {
    engine::Scene& store = engine::Template::StoreScene(ctx.runtime);
    engine::SceneObject* root = store.CreateObject("Dust");
    if (withSystem) {
      auto* ps = root->AddComponent<engine::ParticleSystem>();
      ps->startLifetime = 4;
      ps->startSize = 3;
      ps->startColor = {0.6f, 0.5f, 0.4f, 1};
      ps->maxParticles = 1000;
    }
    auto t = std::make_unique<engine::Template>();
    t->SetRoot(root);
    return ctx.assets.Add(withSystem ? "templates/Dust.json" : "templates/Empty.json", std::move(t));
  }

  // A car floating without gravity, its effects on a child, a skid mark template beside them.
  template <typename TVfx = CarVFX>
  TVfx* AddCar(const std::function<void(Zavrin::CarController&)>& configure = {}) {
    ground = test::AddGroundDetection(ctx);
    ctx.runtime.BeginConstruction();
    v = test::CreateWheeledVehicle<Zavrin::CarController>(ctx, {0, 50, 0}, engine::Quaternion::Identity(),
                                                          [&](Zavrin::CarController& car) {
                                                            if (configure) configure(car);
                                                          });
    v.body->useGravity = false;
    v.body->drag = 0;
    engine::SceneObject* fx = ctx.Create("effects", v.root);
    auto* vfx = fx->AddComponent<TVfx>();
    engine::SceneObject* skid = ctx.Create("skid", fx);
    auto* trail = skid->AddComponent<engine::TrailRenderer>();
    trail->lifetime = 1;
    trail->alignment = engine::TrailAlignment::Normal;
    vfx->TrailRef = trail;
    ctx.runtime.EndConstruction();
    car = static_cast<Zavrin::CarController*>(v.vehicle);
    return vfx;
  }
  // The car standing on a floor, settled.
  CarVFX* OnFloor() {
    test::AddFloor(ctx);
    CarVFX* vfx = AddCar();
    v.root->SetPosition({0, test::kTestVehicleRideHeight, 0});
    v.body->useGravity = true;
    ctx.Simulate(0.5);
    return vfx;
  }
  // Shoved sideways every step: every tyre slides.
  void Slide(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
      v.body->SetVelocity({6, v.body->Velocity().y, 0});
      ctx.Step();
    }
  }
  // Rolling straight on at walking pace, the tyres gripping.
  void Roll(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
      v.body->SetVelocity({0, v.body->Velocity().y, 0});
      ctx.Step();
    }
  }
  engine::ParticleSystem* AddSystem(const std::string& name, engine::SceneObject* parent) {
    auto* ps = ctx.Create(name, parent)->AddComponent<engine::ParticleSystem>();
    ps->playOnStart = false;
    ps->looping = false;
    ps->startLifetime = 10;
    return ps;
  }
  Zavrin::Wheel* WheelAt(int i) { return v.vehicle->Wheels[static_cast<size_t>(i)].Get(); }
  engine::TrailRenderer* ActiveTrail(const VehicleVFX& vfx, int i) {
    return vfx.ActiveTrails()[static_cast<size_t>(i)].second.Get();
  }

  test::SceneTestContext ctx;
  engine::HeadlessRenderer renderer{640, 360};
  Zavrin::GroundDetection* ground = nullptr;
  test::WheeledVehicle v;
  Zavrin::CarController* car = nullptr;
};

TEST_F(VehicleEffects, SetsUpUnderTheSharedHolderWithAnEntryPerWheel) {
  const VehicleVFX fresh;
  EXPECT_FLOAT_EQ(fresh.MinTimeBetweenCollisions, 0.1f);
  EXPECT_FLOAT_EQ(VehicleVFX::OffsetHitHeightForTrail, 0.05f);
  CarVFX* vfx = AddCar();
  ASSERT_NE(VehicleVFX::EffectsHolder(), nullptr);
  EXPECT_EQ(VehicleVFX::EffectsHolder()->Name(), "Effects Holder");
  ASSERT_NE(vfx->ParentForEffects(), nullptr);
  EXPECT_EQ(vfx->ParentForEffects()->Name(), "Effects for car");
  EXPECT_EQ(vfx->ParentForEffects()->Parent(), VehicleVFX::EffectsHolder());
  EXPECT_FALSE(vfx->TrailRef.Get()->Owner().ActiveSelf());  // the template is never drawn
  ASSERT_EQ(vfx->ActiveTrails().size(), 4u);
  for (const auto& [wheel, trail] : vfx->ActiveTrails()) EXPECT_EQ(trail.Get(), nullptr);
  EXPECT_EQ(vfx->Car(), car);

  // A second car shares the holder.
  engine::SceneObject* first = VehicleVFX::EffectsHolder();
  ctx.runtime.BeginConstruction();
  auto other = test::CreateWheeledVehicle<Zavrin::CarController>(ctx, {10, 50, 0});
  other.root->SetName("other");
  ctx.Create("fx", other.root)->AddComponent<VehicleVFX>();
  ctx.runtime.EndConstruction();
  EXPECT_EQ(VehicleVFX::EffectsHolder(), first);
  EXPECT_EQ(first->ChildCount(), 2u);
}

TEST_F(VehicleEffects, WithoutAVehicleOrACarItSaysSoAndSwitchesOff) {
  ctx.runtime.BeginConstruction();
  auto* loose = ctx.Add<VehicleVFX>("loose effects");
  ctx.runtime.EndConstruction();
  EXPECT_TRUE(ctx.log.Contains("[loose effects] VehicleVFX without VehicleController in parent"));
  EXPECT_FALSE(loose->Enabled());

  ctx.runtime.BeginConstruction();
  auto plain = test::CreateWheeledVehicle<Zavrin::VehicleController>(ctx, {10, 50, 0});
  auto* carFx = ctx.Add<CarVFX>("car effects", plain.root);
  ctx.runtime.EndConstruction();
  EXPECT_TRUE(ctx.log.Contains("[car effects] VehicleVFX without VehicleController in parent"));
  EXPECT_FALSE(carFx->Enabled());
  ctx.Step(3);  // and the scene runs on
}

// A skid leaves its mark in place for the trail's lifetime; then the trail goes back to the pool
// and the next skid takes it again, cleared.
TEST_F(VehicleEffects, AMarkStaysBehindThenItsTrailReturnsToThePoolAndIsReused) {
  CarVFX* vfx = OnFloor();
  Slide(0.3);
  std::vector<engine::TrailRenderer*> trails;
  for (int i = 0; i < 4; ++i) {
    engine::TrailRenderer* t = ActiveTrail(*vfx, i);
    ASSERT_NE(t, nullptr) << "wheel " << i;
    EXPECT_EQ(t->Owner().Parent(), &WheelAt(i)->Owner());  // follows the wheel
    trails.push_back(t);
  }
  // Laid OffsetHitHeightForTrail above the bottom of the wheel (as the view stood a frame ago):
  // just above the floor, never in it.
  const Zavrin::Wheel* w0 = WheelAt(0);
  const float expected = w0->WheelView.Get()->Position().y + (0.05f - w0->Radius());
  EXPECT_NEAR(trails[0]->Owner().Position().y, expected, 0.01f);
  EXPECT_GT(trails[0]->Owner().Position().y, 0.0f);
  EXPECT_GT(trails[0]->PointCount(), 3);

  Roll(0.3);  // the wheels grip again and the car rolls on
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ActiveTrail(*vfx, i), nullptr);
  EXPECT_EQ(trails[0]->Owner().Parent(), vfx->ParentForEffects());
  const Vector3 laidAt = trails[0]->Owner().Position();
  const int points = trails[0]->PointCount();
  Roll(0.3);
  EXPECT_EQ(trails[0]->Owner().Position(), laidAt);  // the mark stays where it was laid
  EXPECT_EQ(trails[0]->PointCount(), points);
  EXPECT_TRUE(trails[0]->Owner().ActiveSelf());
  EXPECT_TRUE(vfx->FreeTrails().empty());
  Roll(0.8);  // past its one-second lifetime
  EXPECT_FALSE(trails[0]->Owner().ActiveSelf());
  ASSERT_EQ(vfx->FreeTrails().size(), 4u);
  EXPECT_EQ(trails[0]->PointCount(), 0);

  Slide(0.1);
  for (int i = 0; i < 4; ++i) {
    engine::TrailRenderer* t = ActiveTrail(*vfx, i);
    EXPECT_NE(std::find(trails.begin(), trails.end(), t), trails.end())
        << "wheel " << i << " took a pooled trail";
    EXPECT_TRUE(t && t->Owner().ActiveSelf());
  }
  EXPECT_TRUE(vfx->FreeTrails().empty());
  EXPECT_EQ(vfx->TrailCount(), 4);  // the pool did not grow
}

TEST_F(VehicleEffects, AResetDetachesEveryTrailAtOnce) {
  CarVFX* vfx = OnFloor();
  Slide(0.3);
  std::vector<engine::TrailRenderer*> trails;
  for (int i = 0; i < 4; ++i) trails.push_back(ActiveTrail(*vfx, i));
  car->ResetVehicle();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ActiveTrail(*vfx, i), nullptr);
    ASSERT_NE(trails[static_cast<size_t>(i)], nullptr);
    EXPECT_EQ(trails[static_cast<size_t>(i)]->Owner().Parent(), vfx->ParentForEffects());
  }
  EXPECT_EQ(vfx->FadingTrailCount(), 4);
}

// More skids than the pool holds: a new skid takes over the oldest fading mark; with every mark on
// a wheel a skid goes without (said once), and the scene runs on.
TEST_F(VehicleEffects, AnExhaustedPoolReusesTheOldestFadingMark) {
  CarVFX* vfx = OnFloor();
  vfx->MaxTrails = 4;
  Slide(0.3);
  std::vector<engine::TrailRenderer*> first;
  for (int i = 0; i < 4; ++i) first.push_back(ActiveTrail(*vfx, i));
  Roll(0.2);
  EXPECT_EQ(vfx->FadingTrailCount(), 4);
  Slide(0.2);  // before the marks have faded: no free trail, the pool is full
  EXPECT_EQ(vfx->TrailCount(), 4);
  EXPECT_EQ(vfx->FadingTrailCount(), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(std::find(first.begin(), first.end(), ActiveTrail(*vfx, i)), first.end());

  vfx->MaxTrails = 2;
  Roll(1.2);
  vfx->ResetAllTrails();
  Roll(1.2);  // all four back in the pool: two more than the new cap, still used
  Slide(0.3);
  EXPECT_EQ(vfx->TrailCount(), 4);
  Slide(0.3);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

TEST_F(VehicleEffects, APoolSmallerThanTheWheelsLeavesTheRestWithoutMarks) {
  CarVFX* vfx = OnFloor();
  vfx->MaxTrails = 2;
  Slide(0.3);
  int marked = 0;
  for (int i = 0; i < 4; ++i) marked += ActiveTrail(*vfx, i) != nullptr;
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(vfx->TrailCount(), 2);
  Slide(0.3);
  EXPECT_EQ(ctx.log.Count("[effects] all 2 skid marks are on the wheels; a skid goes without one"), 1);
}

// The random factor is the same draw in each row (the presentation stream reseeded), so the rows
// differ by the speed factor only: full at 30 m/s, half at 15, nothing standing.
TEST_F(VehicleEffects, SpeedDependentSurfaceScalesTheParticlesLifetime) {
  engine::Template* dust = AddDustTemplate();
  CarVFX* vfx = AddCar();
  ground->Configs[0].IdleParticles = dust;
  ground->Configs[0].SpeedDependent = true;
  ctx.Simulate(0.6);  // the car has been seen
  struct Row {
    float speed;
    float lifetimeShare;  // of the full-speed lifetime
  };
  float full = 0;
  for (const Row& row : {Row{30, 1}, Row{15, 0.5f}, Row{45, 1}, Row{0, 0}}) {
    SCOPED_TRACE(row.speed);
    v.body->SetVelocity({0, 0, row.speed});
    ctx.Step();
    ASSERT_TRUE(car->VehicleIsVisible());
    ASSERT_EQ(WheelAt(0)->CurrentGroundConfig(), &ground->Configs[0]);
    engine::SceneObject* made = vfx->ParentForEffects()->FindChild("Dust");
    ASSERT_NE(made, nullptr);
    engine::ParticleSystem* system = made->GetComponent<engine::ParticleSystem>();
    system->Clear();
    engine::Random::Presentation().Seed(7);
    v.body->SetVelocity({0, 0, row.speed});
    ctx.Step();
    ASSERT_FLOAT_EQ(car->CurrentSpeed(), row.speed);
    if (row.speed == 0) {
      EXPECT_EQ(system->ParticleCount(), 0);  // size 1, no lifetime: nothing to see
      continue;
    }
    ASSERT_EQ(system->ParticleCount(), 4);  // one per wheel
    const engine::ParticleSystem::Particle& p = system->Particles()[0];
    if (full == 0) full = p.lifetime;
    EXPECT_FLOAT_EQ(p.lifetime, full * row.lifetimeShare);
    EXPECT_GE(p.size, 1.0f);
    EXPECT_EQ(p.color.r, 0.6f);
  }
  EXPECT_GT(full, 0);
  EXPECT_LE(full, 4);
}

TEST_F(VehicleEffects, SurfacesWithoutParticlesThrowNothing) {
  engine::Template* empty = AddDustTemplate(false);
  CarVFX* vfx = AddCar();
  v.body->SetVelocity({0, 0, 20});
  ctx.Simulate(0.6);  // seen, but no particle templates at all
  EXPECT_EQ(vfx->ParentForEffects()->ChildCount(), 0u);
  ground->Configs[0].IdleParticles = empty;
  ctx.Step(3);
  EXPECT_EQ(ctx.log.Count(
                "[effects] surface particles \"Dust\" hold no ParticleSystem; that surface throws nothing"),
            1);
}

class HitEffects : public VehicleEffects {
 public:
  // Sparks on layer 8 for strong hits, a thud for weak ones, dust for anything else.
  void SetUp() override {
    vfx = AddCar();
    sparks = AddSystem("sparks", &vfx->Owner());
    thud = AddSystem("thud", &vfx->Owner());
    dust = AddSystem("dust", &vfx->Owner());
    engine::ParticleSystem* child = AddSystem("embers", &sparks->Owner());
    embers = child;
    vfx->CollisionParticlesList = {{sparks, engine::LayerMask::Of(8), 5, 1000},
                                   {thud, engine::LayerMask::Of(8), 0, 5}};
    vfx->DefaultCollisionParticles = dust;
    wall = ctx.Create("wall");
    wall->SetLayer(8);
    ctx.Simulate(0.6);  // past the first throttle window and the first visibility check
  }
  engine::Collision Hit(const Vector3& relativeVelocity, const Vector3& normal,
                        const Vector3& point = {0, 50, 2}) {
    engine::Collision c;
    c.gameObject = wall;
    c.relativeVelocity = relativeVelocity;
    c.contactCount = 1;
    c.contacts[0].point = point;
    c.contacts[0].normal = normal;
    return c;
  }

  CarVFX* vfx = nullptr;
  engine::ParticleSystem *sparks = nullptr, *thud = nullptr, *dust = nullptr, *embers = nullptr;
  engine::SceneObject* wall = nullptr;
};

TEST_F(HitEffects, TheEffectFollowsTheLayerAndTheSpeedAlongTheNormal) {
  struct Row {
    const char* what;
    Vector3 velocity, normal;
    int layer;
    float magnitude;
    engine::ParticleSystem* HitEffects::*expected;
  };
  const std::vector<Row> rows = {
      {"head-on at 10 m/s", {0, 0, -10}, {0, 0, -1}, 8, 10, &HitEffects::sparks},
      {"glancing at 10 m/s", {10, 0, -0.01f}, {0, 0, -1}, 8, 0.01f, &HitEffects::thud},
      {"45 degrees at 10 m/s", {7.0710678f, 0, -7.0710678f}, {0, 0, -1}, 8, 7.0710678f, &HitEffects::sparks},
      {"at the band's edge", {0, 0, -5}, {0, 0, -1}, 8, 5, &HitEffects::sparks},
      {"another layer", {0, 0, -10}, {0, 0, -1}, 3, 10, &HitEffects::dust},
      {"stood still", {0, 0, 0}, {0, 0, -1}, 8, 0, &HitEffects::thud},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (auto* s : {sparks, thud, dust, embers}) s->Stop(true);
    wall->SetLayer(row.layer);
    ctx.Simulate(0.2);
    const engine::Collision c = Hit(row.velocity, row.normal, {1, 50, 2});
    vfx->PlayCollisionParticles(car, c);
    EXPECT_EQ(vfx->GetParticlesForCollision(row.layer, row.magnitude), this->*row.expected);
    engine::ParticleSystem* played = this->*row.expected;
    EXPECT_TRUE(played->IsPlaying());
    for (auto* s : {sparks, thud, dust})
      if (s != played) {
        EXPECT_FALSE(s->IsPlaying());
      }
    EXPECT_EQ(embers->IsPlaying(), played == sparks);  // children play with it
    EXPECT_LT(Vector3::Distance(played->Owner().Position(), {1, 50, 2}), 1e-5f);
  }
}

TEST_F(HitEffects, TwoHitsWithinATenthShowOneEffect) {
  car->CollisionAction.Invoke(car, Hit({0, 0, -10}, {0, 0, -1}));  // through the vehicle's event
  EXPECT_TRUE(sparks->IsPlaying());
  const double first = vfx->LastCollisionTime();
  sparks->Stop(true);
  ctx.Step(4);  // 0.08 s later
  car->CollisionAction.Invoke(car, Hit({0, 0, -10}, {0, 0, -1}));
  EXPECT_FALSE(sparks->IsPlaying());
  EXPECT_EQ(vfx->LastCollisionTime(), first);
  ctx.Step(2);  // 0.12 s after the first
  car->CollisionAction.Invoke(car, Hit({0, 0, -10}, {0, 0, -1}));
  EXPECT_TRUE(sparks->IsPlaying());
}

TEST_F(HitEffects, ScrapingShowsOnlyWhenMovingAndNotWhenRidingAlong) {
  auto* other = ctx.Create("truck");
  other->SetLayer(8);
  auto* body = other->AddComponent<engine::RigidBody>();
  body->useGravity = false;
  ctx.Step();
  struct Row {
    const char* what;
    Vector3 own, others;
    bool withBody;
    bool plays;
  };
  const std::vector<Row> rows = {
      {"standing against a wall", {0, 0, 0.5f}, {}, false, false},
      {"scraping a wall", {0, 0, 8}, {}, false, true},
      {"alongside a truck at the same speed", {0, 0, 8}, {0, 0, 7}, true, false},
      {"passing a standing truck", {0, 0, 8}, {0, 0, 0}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    sparks->Stop(true);
    thud->Stop(true);
    v.body->SetVelocity(row.own);
    body->SetVelocity(row.others);
    ctx.Simulate(0.2);
    v.body->SetVelocity(row.own);
    body->SetVelocity(row.others);
    ctx.Step();
    engine::Collision c = Hit({0, 0, -10}, {0, 0, -1});
    if (row.withBody) c.rigidbody = body;
    car->CollisionStayAction.Invoke(car, c);
    EXPECT_EQ(sparks->IsPlaying(), row.plays);
  }
}

class CarEffects : public VehicleEffects {
 protected:
  void SetUp() override {
    engineDO = nullptr;
    vfx = AddCar([&](Zavrin::CarController& c) {
      engineDO = ctx.Add<Zavrin::DamageableObject>("engine part", &c.Owner());
      c.EngineDamageableObject = engineDO;
    });
    for (int i = 0; i < 2; ++i) vfx->ExhaustParticles.emplace_back(AddSystem("exhaust", &vfx->Owner()));
    vfx->BackFireParticles.emplace_back(AddSystem("flame", &vfx->Owner()));
    car->SetEnabled(false);  // no engine of its own: only the events below
  }
  int Exhaust() const {
    return vfx->ExhaustParticles[0].Get()->ParticleCount() + vfx->ExhaustParticles[1].Get()->ParticleCount();
  }

  CarVFX* vfx = nullptr;
  Zavrin::DamageableObject* engineDO = nullptr;
};

TEST_F(CarEffects, EngineSmokeByHealth) {
  ctx.runtime.BeginConstruction();
  engine::ParticleSystem* s75 = AddSystem("smoke 75", &vfx->Owner());
  engine::ParticleSystem* s50 = AddSystem("smoke 50", &vfx->Owner());
  engine::ParticleSystem* s25 = AddSystem("smoke 25", &vfx->Owner());
  ctx.runtime.EndConstruction();
  // Set after creation: the set-up that hides them has run; the first change shows the right ones.
  vfx->EngineHealth75Particles = s75;
  vfx->EngineHealth50Particles = s50;
  vfx->EngineHealth25Particles = s25;
  struct Row {
    float health;  // of 100
    bool on75, on50, on25;
  };
  const std::vector<Row> rows = {
      {80, false, false, false}, {75, true, false, false}, {60, true, false, false}, {50, false, true, false},
      {30, false, true, false},  {25, false, true, true},  {20, false, true, true},  {0, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.health);
    engineDO->RestoreObject();
    engineDO->SetDamage(100 - row.health);
    if (row.health == 100) continue;
    EXPECT_EQ(s75->Owner().ActiveSelf(), row.on75);
    EXPECT_EQ(s50->Owner().ActiveSelf(), row.on50);
    EXPECT_EQ(s25->Owner().ActiveSelf(), row.on25);
  }
  engineDO->RestoreObject();  // repaired: no smoke
  EXPECT_FALSE(s50->Owner().ActiveSelf());
  EXPECT_FALSE(s25->Owner().ActiveSelf());
}

TEST_F(CarEffects, UnsetSmokeIsSkippedAndTheSetUpHidesWhatIsSet) {
  ctx.runtime.BeginConstruction();
  auto extra = test::CreateWheeledVehicle<Zavrin::CarController>(ctx, {10, 50, 0});
  auto* fx = ctx.Add<CarVFX>("fx", extra.root);
  fx->EngineHealth50Particles = AddSystem("smoke", extra.root);
  ctx.runtime.EndConstruction();
  EXPECT_FALSE(fx->EngineHealth50Particles.Get()->Owner().ActiveSelf());
  engineDO->SetDamage(90);  // this car has only unset smoke
  // No exhaust, flame or boost points: the start, a backfire and boosting show nothing, quietly.
  auto* other = static_cast<Zavrin::CarController*>(extra.vehicle);
  other->OnStartEngineAction.Invoke(1.0f);
  other->BackFireAction.Invoke();
  ctx.Simulate(1.5);
  EXPECT_EQ(ctx.log.ErrorCount(), 0);
}

// A start with a 2 s delay: the starter turns for a second, then the exhaust puffs every frame of
// the next second (two pipes, one particle each), then stops.
TEST_F(CarEffects, ExhaustPuffsDuringTheSecondHalfOfTheStartDelay) {
  ctx.Step();
  car->OnStartEngineAction.Invoke(2.0f);
  int before = 0, puffingFrames = 0;
  for (int frame = 1; frame <= 150; ++frame) {
    ctx.Step();
    const double elapsed = frame * 0.02;
    const int puffs = Exhaust() - before;
    before = Exhaust();
    SCOPED_TRACE(elapsed);
    if (elapsed < 0.97) {
      EXPECT_EQ(puffs, 0);
    } else if (elapsed > 1.03 && elapsed < 1.97) {
      EXPECT_EQ(puffs, 2);
    } else if (elapsed > 2.05) {
      EXPECT_EQ(puffs, 0);
    }
    puffingFrames += puffs > 0;
  }
  EXPECT_GE(puffingFrames, 49);
  EXPECT_LE(puffingFrames, 51);
}

TEST_F(CarEffects, ABackfireThrowsOneFlameFromEachPipe) {
  ctx.Step();
  car->BackFireAction.Invoke();
  ctx.Step();
  EXPECT_EQ(vfx->BackFireParticles[0].Get()->ParticleCount(), 1);
  EXPECT_EQ(Exhaust(), 0);
}

}  // namespace
