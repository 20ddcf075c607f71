// Particle lifetimes, motion, emission rate, the quality budget over every system, and determinism.
#include <gtest/gtest.h>

#include "RenderSceneFixture.h"
#include "engine/render/ParticleSystem.h"

namespace {

// Checks particle systems both alone and inside a running scene. Some tests call Simulate on a
// system directly, so step lengths are exact; others run whole frames through the fixture's
// context and read the result from the systems or the renderer's statistics. The live particle
// total is static and shared by all systems, so the exact totals expected here need every earlier
// particle to be gone. Emission must come before the step that is meant to age, move or draw it.
class ParticleSystemTest : public test::RenderSceneTest {
 protected:
  // Playing on start is off by default, so a test that calls Emit itself counts nothing but its
  // own particles.
  engine::ParticleSystem* AddSystem(const std::string& name, bool play = false) {
    engine::ParticleSystem* p = ctx.Add<engine::ParticleSystem>(name);
    p->playOnStart = play;
    return p;
  }
};

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
  engine::ParticleSystem* p = AddSystem("sparks");
  ASSERT_TRUE(p->Emit(engine::EmitParams{{0, 0, 0}, {0, 0, 0}, 0.1f, 0.5f, engine::Color::White()}));
  ASSERT_TRUE(p->Emit(engine::EmitParams{{0, 0, 0}, {0, 0, 0}, 0.1f, 1.0f, engine::Color::White()}));
  EXPECT_FALSE(
      p->Emit(engine::EmitParams{{0, 0, 0}, {0, 0, 0}, 0.1f, 0.0f, engine::Color::White()}));  // no life
  EXPECT_EQ(engine::ParticleSystem::LiveParticlesTotal(), 2);
  p->Simulate(0.4f);
  EXPECT_EQ(p->ParticleCount(), 2);
  // The survivor's lifetime still reads 1.0 below although 0.6 s have passed: the field holds the
  // full span given to Emit, not the time left.
  p->Simulate(0.2f);  // 0.6 s: the short one is gone
  ASSERT_EQ(p->ParticleCount(), 1);
  EXPECT_FLOAT_EQ(p->Particles()[0].lifetime, 1.0f);
  // An age equal to the lifetime counts as dead; a strict greater-than test would keep this
  // particle one step longer.
  p->Simulate(0.4f);  // exactly 1.0 s
  EXPECT_EQ(p->ParticleCount(), 0);
  EXPECT_EQ(engine::ParticleSystem::LiveParticlesTotal(), 0);
}

TEST_F(ParticleSystemTest, GravityAndVelocityMoveEachStep) {
  engine::ParticleSystem* p = AddSystem("debris");
  p->gravityModifier = 1.0f;
  ASSERT_TRUE(p->Emit(engine::EmitParams{{0, 10, 0}, {2, 0, 0}, 0.1f, 5.0f, engine::Color::White()}));
  // The order inside a step matters: velocity is updated before position. Moving first would end
  // at y = 7.5475 instead of 2.6425.
  p->Simulate(0.5f);
  p->Simulate(0.5f);
  // Semi-implicit steps of 0.5 s: v = -4.905 then -9.81; y = 10 - 2.4525 - 4.905.
  const engine::ParticleSystem::Particle& q = p->Particles()[0];
  EXPECT_NEAR(q.position.x, 2.0f, 1e-5f);
  EXPECT_NEAR(q.velocity.y, -9.81f, 1e-4f);
  EXPECT_NEAR(q.position.y, 10.0f - 2.4525f - 4.905f, 1e-4f);
}

TEST_F(ParticleSystemTest, PlayingEmitsAtTheRateAndStopsForNonLoopingSystems) {
  engine::ParticleSystem* p = AddSystem("smoke");
  p->emissionRate = 10.0f;
  // Long enough that nothing dies during the test, so the particle count equals the number
  // emitted.
  p->startLifetime = 100.0f;
  p->looping = false;
  p->duration = 1.0f;
  p->Play();
  for (int i = 0; i < 10; ++i) p->Simulate(0.1f);
  // 10 per second for one second; fractions carry between frames so none is lost.
  EXPECT_EQ(p->ParticleCount(), 10);
  EXPECT_FALSE(p->IsPlaying());
  // A system still emitting would add ten more here. The end of the duration stops emission but
  // leaves live particles alone.
  p->Simulate(1.0f);
  EXPECT_EQ(p->ParticleCount(), 10);
  p->Stop(true);
  EXPECT_EQ(p->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, BudgetOfTheQualityLevelCapsEverySystemTogether) {
  std::string error;
  ASSERT_TRUE(engine::QualitySettings::LoadFromText(
      R"({"levels": [{"name": "Tiny", "particleBudget": 5}, {"name": "Big", "particleBudget": 50}]})",
      error));
  ASSERT_TRUE(engine::QualitySettings::SetLevel("Tiny"));
  engine::ParticleSystem* a = AddSystem("a");
  engine::ParticleSystem* b = AddSystem("b");
  a->maxParticles = 4;
  // A burst over the limit is cut short, not refused whole: four of the ten appear.
  a->Emit(10);
  EXPECT_EQ(a->ParticleCount(), 4);  // its own cap
  b->Emit(10);
  EXPECT_EQ(b->ParticleCount(), 1);  // what the budget has left
  ASSERT_TRUE(engine::QualitySettings::SetLevel("Big"));
  // Five particles are live out of 50, so all ten fit and b goes from 1 to 11.
  b->Emit(10);
  EXPECT_EQ(b->ParticleCount(), 11);
  // Destroying a system gives its share back.
  ctx.runtime.DestroyImmediate(&a->Owner());
  EXPECT_EQ(engine::ParticleSystem::LiveParticlesTotal(), 11);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndSimulationRunsInLateFrame) {
  engine::ParticleSystem* a = AddSystem("a", true);
  engine::ParticleSystem* b = AddSystem("b", true);
  for (engine::ParticleSystem* p : {a, b}) {
    p->seed = 42;
    p->emissionRate = 50.0f;
    p->coneAngle = 60.0f;
  }
  // Both owners stand at the same point, so the positions compared below can differ only through
  // the random sequence.
  a->Owner().SetPosition({0, 0, 0});
  b->Owner().SetPosition({0, 0, 0});
  // Nobody calls Simulate on the systems here; the scene's frames must do it. Half a second at 50
  // per second gives about 25 particles, well above the 10 asked for.
  ctx.Simulate(0.5);
  ASSERT_GT(a->ParticleCount(), 10);
  ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
  bool spread = false;
  for (int i = 0; i < a->ParticleCount(); ++i) {
    const auto& pa = a->Particles()[static_cast<size_t>(i)];
    const auto& pb = b->Particles()[static_cast<size_t>(i)];
    EXPECT_EQ(pa.position, pb.position);
    // Without this check, two systems that sent every particle the same way would also pass the
    // comparison.
    spread = spread || pa.velocity.x != a->Particles()[0].velocity.x;
  }
  EXPECT_TRUE(spread);  // the cone gives each its own direction
}

TEST_F(ParticleSystemTest, HeadlessRendererCountsWhatEachCameraWouldDraw) {
  AddCamera({0, 0, -10}, {0, 0, 0});
  engine::ParticleSystem* p = AddSystem("a");
  p->Emit(3);
  ctx.Step();
  EXPECT_EQ(renderer.Stats().particles, 3);
  p->Owner().SetActive(false);  // deactivating drops them
  ctx.Step();
  EXPECT_EQ(renderer.Stats().particles, 0);
  // The particles also leave the shared total, so an inactive system holds no part of the budget.
  EXPECT_EQ(engine::ParticleSystem::LiveParticlesTotal(), 0);
}

}  // namespace
