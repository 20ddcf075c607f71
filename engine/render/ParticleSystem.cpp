/*
 * Simulates particles on the CPU and limits how many are alive. Each frame LateFrame runs
 * Simulate, which ages and moves the live particles first and then, while the system plays, emits
 * the ones that are due. Both forms of Emit end in Spawn, where particles are added, and removal
 * goes through Release; these two keep g_liveParticles equal to the sum of all the systems' lists.
 * Disabling a system clears it, which returns its share of the budget.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/assets/QualitySettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {
int g_liveParticles = 0;
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("playOnStart", &ParticleSystem::playOnStart)
      .Field("looping", &ParticleSystem::looping)
      .Field("duration", &ParticleSystem::duration)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("coneAngle", &ParticleSystem::coneAngle)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("drag", &ParticleSystem::drag)
      .Field("endSizeScale", &ParticleSystem::endSizeScale)
      .Field("endAlpha", &ParticleSystem::endAlpha)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("additive", &ParticleSystem::additive)
      .Field("seed", &ParticleSystem::seed)
      .Field("texture", &ParticleSystem::texture);
}

int ParticleSystem::LiveParticlesTotal() { return g_liveParticles; }
int ParticleSystem::Budget() { return QualitySettings::Current().particleBudget; }

void ParticleSystem::Play() {
  // Only a stopped system starts over from its seed; calling this while it plays changes nothing.
  if (!playing_) {
    random_.Seed(seed);
    playTime_ = 0.0f;
    emitCarry_ = 0.0f;
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { Release(particles_.size()); }

void ParticleSystem::Release(size_t count) {
  g_liveParticles -= static_cast<int>(count);
  particles_.resize(particles_.size() - count);
}

bool ParticleSystem::Spawn(const EmitParams& p) {
  const int cap = maxParticles < 0 ? 0 : maxParticles;
  if (static_cast<int>(particles_.size()) >= cap || g_liveParticles >= Budget()) return false;
  // The negated test refuses a NaN lifetime as well as zero and negative ones.
  if (!(p.lifetime > 0.0f)) return false;
  // Room for the whole cap is taken at once, so the list does not reallocate while it fills.
  if (particles_.capacity() < static_cast<size_t>(cap)) particles_.reserve(static_cast<size_t>(cap));
  particles_.push_back({p.position, p.velocity, p.color, p.size, p.lifetime, 0.0f});
  ++g_liveParticles;
  return true;
}

bool ParticleSystem::Emit(const EmitParams& params) { return Spawn(params); }

EmitParams ParticleSystem::AutomaticParams() {
  // A direction inside the cone: pick an angle off the axis and a turn around it.
  const float half = Mathf::Clamp(coneAngle, 0.0f, 180.0f) * 0.5f * Mathf::Deg2Rad;
  // The default coneAngle of 25 gives an angle off the axis between 0 and 12.5 degrees. Changing
  // the number or order of these draws changes every later particle for the same seed.
  const float off = random_.Range(0.0f, half);
  const float around = random_.Range(0.0f, 2.0f * Mathf::PI);
  const Vector3 local{Mathf::Sin(off) * Mathf::Cos(around), Mathf::Sin(off) * Mathf::Sin(around),
                      Mathf::Cos(off)};
  EmitParams p;
  p.position = Owner().Position();
  p.velocity = Owner().Rotation() * local * startSpeed;
  p.size = startSize;
  p.lifetime = startLifetime;
  p.color = startColor;
  return p;
}

void ParticleSystem::Emit(int count) {
  // Stops at the first refusal; the particles not emitted are dropped, not owed to a later frame.
  for (int i = 0; i < count; ++i)
    if (!Spawn(AutomaticParams())) break;
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0.0f)) return;
  // Ageing and motion; dead particles are swapped out (order within a system does not matter,
  // alpha systems are sorted when drawn).
  const Vector3 gravity{0.0f, -kGravity * gravityModifier, 0.0f};
  // The clamp makes a large drag stop a particle instead of reversing it: drag 2 over 0.1 s keeps
  // 0.8 of the velocity, and over 1 s keeps none.
  const float keep = Mathf::Clamp01(1.0f - drag * dt);
  size_t i = 0;
  while (i < particles_.size()) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle takes the dead one's place and i stays put, so the moved particle is
      // still aged in this step.
      p = particles_.back();
      Release(1);
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!playing_) return;
  playTime_ += dt;
  // Whole particles are emitted and the fraction is carried: at rate 10 and dt 0.25 the carry
  // reaches 2.5, so 2 are due and 0.5 stays; the next step reaches 3.0 and emits 3.
  emitCarry_ += Mathf::Max(emissionRate, 0.0f) * dt;
  const int due = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(due);
  // Emitting after the motion loop leaves new particles at age 0 until the next step.
  Emit(due);
  if (!looping && playTime_ >= duration) playing_ = false;
}

void ParticleSystem::OnStart() {
  if (playOnStart) Play();
}

void ParticleSystem::OnEnable() { RenderWorld::Get().particles.Add(this, listSlot_); }

void ParticleSystem::OnDisable() {
  RenderWorld::Get().particles.Remove(listSlot_);
  Clear();
}

void ParticleSystem::OnDestroy() { Clear(); }

void ParticleSystem::LateFrame() { Simulate(Time::DeltaTime()); }

}  // namespace engine
