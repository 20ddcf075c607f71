// The drivers' debug view: what each kind of driver draws (the race driver's five rays from their
// origins with their lengths, the drift driver's look-ahead ray, the pursuer's line of sight and
// aim), and that a view switched off asks no driver for anything.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIDebugDraw.h"
#include "ai/DriftAIControl.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceAIControl.h"
#include "engine/render/Debug.h"
#include "engine/render/HeadlessRenderer.h"
#include "support/DriverFixture.h"

namespace {

using engine::Vector3;

// A race driver that counts how often the view asks it to draw.
class CountingRacer : public Zavrin::RaceAIControl {
 public:
  void DrawDebug() const override {
    ++draws;
    RaceAIControl::DrawDebug();
  }
  mutable int draws = 0;
};

class DebugView : public test::DriverWorld {
 protected:
  DebugView() {
    engine::Debug::Clear();
    ctx.runtime.AddSystem(&renderer);
  }
  ~DebugView() override {
    Zavrin::AIDebugDraw::SetEnabled(false);
    ctx.runtime.RemoveSystem(&renderer);
    engine::Debug::Clear();
  }
  // The lines the view draws for this frame, as the renderer would take them.
  static std::vector<engine::Debug::Line> Drawn() {
    engine::Debug::Clear();
    engine::Debug::RunDrawers();
    std::vector<engine::Debug::Line> lines = engine::Debug::Lines();
    engine::Debug::Clear();
    return lines;
  }
  static const engine::Debug::Line* From(const std::vector<engine::Debug::Line>& lines,
                                         const Vector3& origin) {
    for (const engine::Debug::Line& l : lines)
      if ((l.from - origin).Magnitude() < 1e-4f) return &l;
    return nullptr;
  }
  static bool Same(const engine::Color& a, const engine::Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
  }

  engine::HeadlessRenderer renderer;
};

// A racer heading along +x (so the car's right is -z), its rays 20 m long, a car crossing ahead of
// its right side: each ray starts where the probe casts it from and is as long as that probe
// reaches; those that struck the car (the right front and right flank rays) are red, the others
// green.
TEST_F(DebugView, TheRaceDriverDrawsItsFiveRaysFromTheirOrigins) {
  StraightPath({0, 50, 0}, 90, 30);
  auto* config = Config<Zavrin::RaceAIConfigAsset>("race");
  config->RaceAIConfig.ObstacleHitDistance = 20;
  auto* d = AddDriver<Zavrin::RaceAIControl>(
      {0, 50, 0}, 90, [config](Zavrin::RaceAIControl& r) { r.AIConfigAsset = config; }, true);
  ctx.Step();
  const engine::Bounds& bounds = d->Car()->Bounds();
  const float ex = bounds.extents.x, ez = bounds.extents.z;
  test::WheeledVehicle other =
      test::CreateWheeledVehicle(ctx, {ez + 14, 50, -(ex + 0.7f)}, engine::Quaternion::Euler(0, 90, 0));
  other.body->useGravity = false;
  ctx.Step();
  d->LastMainHitsTime = d->LastAdditionalHitsTime = -1;  // probe now
  d->UpdateMainHits();
  d->UpdateAdditionalHits();
  ASSERT_TRUE(d->MainHits[1].collider) << "the right front ray sees the car";
  ASSERT_TRUE(d->AdditionalHits[1].collider) << "so does the right flank ray";

  const Vector3 car = d->Owner().Position();
  const Vector3 forward{1, 0, 0}, right{0, 0, -1}, up{0, 1, 0};
  auto at = [&](float x, float y, float z) { return car + right * x + up * y + forward * z; };
  const float lean = (ex + 0.7f) * 0.8f;  // OffsetForMainHitPoints, OffsetForMainHitDirections
  struct Ray {
    const char* what;
    Vector3 origin, direction;
    float length;
    bool struck;
  } rays[] = {
      {"front left", at(-(ex + 0.7f), 0.5f, ez), (right * lean + forward * 20).Normalized(), 20, false},
      {"front right", at(ex + 0.7f, 0.5f, ez), (right * -lean + forward * 20).Normalized(), 20, true},
      {"centre", at(bounds.center.x, 0.5f, ez + 1), forward, 10, false},
      {"flank left", at(-(ex + 1.2f), 0.5f, -ez), forward, 20 + 2 * ez, false},
      {"flank right", at(ex + 1.2f, 0.5f, -ez), forward, 20 + 2 * ez, true},
  };

  Zavrin::AIDebugDraw::SetEnabled(true);
  const std::vector<engine::Debug::Line> lines = Drawn();
  for (const Ray& r : rays) {
    SCOPED_TRACE(r.what);
    const engine::Debug::Line* line = From(lines, r.origin);
    ASSERT_NE(line, nullptr) << "no line starts at the ray's origin";
    EXPECT_NEAR((line->to - line->from).Magnitude(), r.length, 1e-4f);
    EXPECT_NEAR(Vector3::Dot((line->to - line->from).Normalized(), r.direction), 1, 1e-6f);
    EXPECT_TRUE(Same(line->color, r.struck ? engine::Color::Red() : engine::Color::Green()));
  }
  // Beside the rays: the steering aim from the car and posts at the aim and turn-prediction points.
  EXPECT_EQ(lines.size(), 9u);
  const engine::Debug::Line* aim = From(lines, car);
  ASSERT_NE(aim, nullptr);
  EXPECT_NEAR((aim->to - (d->TargetPoint.Position + d->HorizontalOffset)).Magnitude(), 0, 1e-4f);
}

// Off, the view asks no driver for lines and the renderer shows none; on, every rendered frame asks
// each enabled driver once; a driver that gave up is not asked.
TEST_F(DebugView, OffTheDriversAreNotAskedAtAll) {
  StraightPath({0, 50, 0}, 0, 30);
  auto* config = Config<Zavrin::RaceAIConfigAsset>("race");
  auto* d = AddDriver<CountingRacer>(
      {0, 50, 0}, 0, [config](CountingRacer& r) { r.AIConfigAsset = config; }, true);
  auto* parked = AddDriver<CountingRacer>({10, 50, 0}, 0, nullptr, true);  // no config: gives up
  ctx.Step();
  ASSERT_FALSE(parked->Enabled());

  ASSERT_FALSE(Zavrin::AIDebugDraw::Enabled());
  ctx.Step(3);
  EXPECT_EQ(d->draws, 0);
  EXPECT_EQ(renderer.Stats().debugLines, 0);

  Zavrin::AIDebugDraw::Toggle();
  EXPECT_TRUE(Zavrin::AIDebugDraw::Enabled());
  ctx.Step(3);
  EXPECT_EQ(d->draws, 3);
  EXPECT_EQ(parked->draws, 0);
  EXPECT_EQ(renderer.Stats().debugLines, 9) << "the lines reach the renderer";

  Zavrin::AIDebugDraw::Toggle();
  ctx.Step(3);
  EXPECT_EQ(d->draws, 3);
  EXPECT_EQ(renderer.Stats().debugLines, 0);
}

// The drift driver's ray runs half way between its heading and its travel, from just outside its
// own box: at a standstill along the nose from StartPointDistance × 0.5 ahead, sliding sideways at
// 45° to the right.
TEST_F(DebugView, TheDriftDriverDrawsItsRayWhereItCastsIt) {
  StraightPath({0, 50, 0}, 0, 30, 10, 50);
  auto* config = Config<Zavrin::DriftAIConfigAsset>("drift");
  config->DriftAIConfig.ObstacleHitDistance = 12;
  auto* d = AddDriver<Zavrin::DriftAIControl>(
      {0, 50, 0}, 0, [config](Zavrin::DriftAIControl& r) { r.AIConfigAsset = config; }, true);
  ctx.Step();
  Zavrin::AIDebugDraw::SetEnabled(true);
  const float s = d->StartPointDistance, h = d->HitPointHeight();
  const Vector3 car = d->Owner().Position();
  struct Case {
    const char* what;
    Vector3 velocity;
    Vector3 origin, direction;
  } cases[] = {
      {"standing", {0, 0, 0}, car + Vector3{0, h, s * 0.5f}, {0, 0, 1}},
      {"sliding right", {8, 0, 0}, car + Vector3{s * 0.5f, h, s * 0.5f}, Vector3{1, 0, 1}.Normalized()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d->Car()->RB()->SetVelocity(c.velocity);
    const std::vector<engine::Debug::Line> lines = Drawn();
    const engine::Debug::Line* ray = From(lines, c.origin);
    ASSERT_NE(ray, nullptr);
    EXPECT_NEAR((ray->to - ray->from).Magnitude(), 12, 1e-4f);
    EXPECT_NEAR(Vector3::Dot((ray->to - ray->from).Normalized(), c.direction), 1, 1e-6f);
  }
}

// The pursuer: waiting, its line of sight runs from just outside its box towards the target for
// VisibilityArea; chasing, the aim runs to where the target will be (5.5 s of its travel ahead).
TEST_F(DebugView, ThePursuerDrawsItsLineOfSightThenItsAim) {
  test::WheeledVehicle target = test::CreateWheeledVehicle(ctx, {0, 50, 100});
  target.body->useGravity = false;
  auto* config = Config<Zavrin::PursuitAIConfigAsset>("pursuit");
  config->PursuitAIConfig.HitDellayTime = 1000;  // not noticed while the test looks
  auto* d = AddDriver<Zavrin::PursuitAIControl>(
      {0, 50, 0}, 0,
      [&](Zavrin::PursuitAIControl& p) {
        p.AIConfigAsset = config;
        p.TargetRB = target.body;
      },
      true);
  ctx.Step();
  Zavrin::AIDebugDraw::SetEnabled(true);
  ASSERT_FALSE(d->InPursuit);
  std::vector<engine::Debug::Line> lines = Drawn();
  ASSERT_EQ(lines.size(), 1u);
  const Vector3 toTarget = (target.body->Position() - d->Owner().Position()).Normalized();
  const Vector3 origin =
      d->Owner().Position() + toTarget * d->StartHitPointDistance + Vector3{0, d->HitPointHeight(), 0};
  EXPECT_NEAR((lines[0].from - origin).Magnitude(), 0, 1e-4f);
  EXPECT_NEAR((lines[0].to - lines[0].from).Magnitude(), d->VisibilityArea(), 1e-3f);

  d->InPursuit = true;
  target.body->SetVelocity({4, 0, 0});
  d->ForwardMove();
  const Vector3 aim = target.body->Position() + Vector3{4, 0, 0} * 5.5f;
  lines = Drawn();
  const engine::Debug::Line* line = From(lines, d->Owner().Position());
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR((line->to - aim).Magnitude(), 0, 1e-3f);
}

}  // namespace
