/*
 * Draws what a vehicle does to its surroundings: particles and skid marks from the wheels each
 * frame, and bursts where it hits or scrapes something. Skid marks circulate between a free list,
 * the wheels and a fading queue, with MaxTrails as the limit on how many are created. SetUp must
 * find the controller first, since it supplies the wheels and the events that drive everything
 * else. Surface particles, and marks that are off the wheels, sit under one object per vehicle,
 * which is destroyed together with this component.
 */
#include "effects/VehicleVFX.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "foundation/MathExtentions.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace Zavrin {

namespace {

// One holder shared by the effects of all vehicles. It is created on first use, so it doesn't
// depend on the order in which statics are initialised.
engine::Ref<engine::SceneObject>& Holder() {
  static engine::Ref<engine::SceneObject> holder;
  return holder;
}

}  // namespace

// Null until some vehicle's set-up has created the holder.
engine::SceneObject* VehicleVFX::EffectsHolder() { return Holder().Get(); }

void VehicleVFX::OnCreate() { SetUp(); }

bool VehicleVFX::SetUp() {
  if (engine::TrailRenderer* t = TrailRef.Get()) t->Owner().SetActive(false);  // never drawn itself
  vehicle_ = GetComponentInParent<VehicleController>();
  VehicleController* vehicle = vehicle_.Get();
  if (!vehicle) {
    engine::log::Error("[{}] VehicleVFX without VehicleController in parent", Owner().Name());
    SetEnabled(false);
    return false;
  }
  vehicle->BeforeResetVehicleAction.Add(this, &VehicleVFX::ResetAllTrails);
  vehicle->CollisionAction.Add(this, &VehicleVFX::PlayCollisionParticles);
  vehicle->CollisionStayAction.Add(this, &VehicleVFX::CollisionStay);

  // The holder outlives the vehicles; a new scene starts a new one.
  if (!Holder().Get()) Holder() = GetScene().CreateObject("Effects Holder");
  parentForEffects_ =
      GetScene().CreateObject(fmt::format("Effects for {}", vehicle->Owner().Name()), Holder().Get());

  // One slot per wheel present now. The frame update walks these slots, not the vehicle's list, so
  // a wheel added later would get neither particles nor marks.
  activeTrails_.clear();
  for (const auto& wheel : vehicle->Wheels)
    activeTrails_.emplace_back(wheel, engine::Ref<engine::TrailRenderer>{});
  // A negative MaxTrails would become a huge number when cast to size_t, so it is raised to zero
  // first.
  const size_t pool = static_cast<size_t>(std::max(MaxTrails, 0));
  freeTrails_.reserve(pool);
  fading_.reserve(pool);
  return true;
}

void VehicleVFX::OnDestroy() {
  // The vehicle can outlive this component, so its events must let go of the handlers here.
  if (VehicleController* vehicle = vehicle_.Get()) {
    vehicle->BeforeResetVehicleAction.Remove(this, &VehicleVFX::ResetAllTrails);
    vehicle->CollisionAction.Remove(this, &VehicleVFX::PlayCollisionParticles);
    vehicle->CollisionStayAction.Remove(this, &VehicleVFX::CollisionStay);
  }
  // The marks this vehicle left go with it.
  if (engine::SceneObject* effects = parentForEffects_.Get()) GetRuntime().Destroy(effects);
}

// Keeps one particle system per template, shared by all wheels and looked up by the template's
// address. The template therefore has to stay at the same address while the entry exists.
engine::ParticleSystem* VehicleVFX::SurfaceParticles(const engine::Template& particles) {
  for (const SurfaceSystem& s : surfaceSystems_)
    if (s.particles == &particles) return s.system.Get();
  engine::ParticleSystem* system = nullptr;
  if (engine::SceneObject* made = engine::Instantiate(particles, parentForEffects_.Get())) {
    system = made->GetComponentInChildren<engine::ParticleSystem>(true);
    if (system) {
      // Emitted one by one from the wheels, never on its own.
      system->playOnStart = false;
      system->Stop();
    } else {
      engine::log::Error("[{}] surface particles \"{}\" hold no ParticleSystem; that surface throws nothing",
                         Owner().Name(), made->Name());
    }
  }
  surfaceSystems_.push_back({&particles, system});  // remembered either way: the error is said once
  return system;
}

void VehicleVFX::PerFrame() { UpdateVehicleEffects(); }

void VehicleVFX::UpdateVehicleEffects() {
  VehicleController* vehicle = vehicle_.Get();
  if (!vehicle) return;
  // Runs before the wheels are handled, so marks that have just faded can be used by skids
  // starting this frame.
  FreeFadedTrails();
  // One random value for the whole frame: all wheels flicker in size and lifetime together.
  const float q = engine::Random::Presentation().Value();
  const bool visible = vehicle->VehicleIsVisible();
  const engine::RigidBody* rb = vehicle->RB();
  const engine::Vector3 bodyVelocity = rb ? rb->Velocity() : engine::Vector3::Zero();
  for (auto& [wheelRef, trail] : activeTrails_) {
    Wheel* wheel = wheelRef.Get();
    if (!wheel) continue;
    const bool slip = wheel->HasForwardSlip() || wheel->HasSideSlip();
    const GroundConfig* ground = wheel->CurrentGroundConfig();
    // Visibility gates particles only. The marks further down are still laid while the vehicle is
    // out of sight.
    if (!wheel->IsDead() && visible && ground) {
      const engine::Template* particles = slip ? ground->SlipParticles.Get() : ground->IdleParticles.Get();
      engine::ParticleSystem* system = particles ? SurfaceParticles(*particles) : nullptr;
      if (system) {
        const float a = ground->TemperatureDependent ? wheel->WheelTemperature : 1.0f;
        float b = 1.0f;
        if (ground->SpeedDependent) {
          // The faster of the car and the tyre's surface: a spinning wheel throws as much as a fast car.
          const float surfaceSpeed = wheel->Radius() * engine::Mathf::PI * wheel->RPM() / 30.0f;
          // Radius times pi times RPM over 30 is the speed of the tread. A radius of 0.3 at 500
          // RPM gives about 15.7, so with a slower car b is about 0.52. In reverse the RPM term is
          // negative and the car's speed wins.
          b = MathExtentions::Clamp(std::max(vehicle->CurrentSpeed(), surfaceSpeed) / 30.0f);
        }
        const float k = q * a * b;
        const engine::WheelHit& hit = wheel->Hit;
        engine::EmitParams p;
        p.position = {wheel->Position.x, hit.point.y, wheel->Position.z};
        p.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip + bodyVelocity;
        // Size has a floor of 1 but lifetime has none. With k at 0.25, a startSize of 2 gives 0.5
        // and is raised to 1, while a startLifetime of 4 shrinks to 1.
        p.size = std::max(k * system->startSize, 1.0f);
        p.lifetime = k * system->startLifetime;
        p.color = system->startColor;
        system->Emit(p);
      }
    }
    // Marks also need ground contact and respect StopEmitFX, which the particles above don't look
    // at.
    const bool emit = !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded();
    UpdateTrail(*wheel, emit && slip);
  }
}

// Moves one wheel's slot between three situations: a skid starts and takes a mark, goes on and
// drags it along, or ends and hands it to the fading queue. It changes the slot's content but not
// the list, because the caller is iterating over that list.
void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
  auto entry = std::find_if(activeTrails_.begin(), activeTrails_.end(),
                            [&](const auto& e) { return e.first.Get() == &wheel; });
  if (entry == activeTrails_.end()) return;
  engine::TrailRenderer* active = entry->second.Get();
  const engine::SceneObject* view = wheel.WheelView.Get();
  const engine::Vector3 base = view ? view->Position() : wheel.Position;
  // Goes down from the wheel's centre by its radius, less a small lift that keeps the mark off the
  // ground. With radius 0.35 and offset 0.05 the point lies 0.30 below the centre.
  const engine::Vector3 p = base + wheel.Owner().Up() * (OffsetHitHeightForTrail - wheel.Radius());
  if (hasSlip && !active) {
    engine::TrailRenderer* trail = GetTrail(p);
    // The slot stays empty, so the wheel asks again next frame for as long as it slips.
    if (!trail) return;
    trail->Owner().SetParent(&wheel.Owner(), true);
    trail->normal = wheel.Hit.normal.SqrMagnitude() > 0 ? wheel.Hit.normal : wheel.Owner().Up();
    entry->second = trail;
  } else if (hasSlip) {
    active->Owner().SetPosition(p);
    // The ribbon lies on the ground as it goes: kerbs and slopes tilt it with them.
    if (wheel.Hit.normal.SqrMagnitude() > 0) active->normal = wheel.Hit.normal;
  } else if (active) {
    WaitVisibleTrail(active);
    // Emptying the slot makes the next skid take another mark, so two separate skids aren't joined
    // by a line.
    entry->second = {};
  }
}

// Tries the cheapest supply first: a free mark, then a new copy while fewer than MaxTrails have
// been made, then the oldest mark still fading, which vanishes early. Marks on the wheels are not
// taken away, so the result can be null.
engine::TrailRenderer* VehicleVFX::GetTrail(const engine::Vector3& startPos) {
  engine::TrailRenderer* trail = nullptr;
  if (!freeTrails_.empty()) {
    trail = freeTrails_.front().Get();
    freeTrails_.erase(freeTrails_.begin());
  } else if (trailCount_ < MaxTrails) {
    const engine::TrailRenderer* original = TrailRef.Get();
    if (!original) return nullptr;  // no mark template: no marks
    engine::SceneObject* copy = GetRuntime().Instantiate(original->Owner(), parentForEffects_.Get());
    trail = copy ? copy->GetComponent<engine::TrailRenderer>() : nullptr;
    if (!trail) return nullptr;
    ++trailCount_;
  } else {
    trail = TakeOldestFading();
    if (!trail) {
      if (!poolFullLogged_)
        engine::log::Info("[{}] all {} skid marks are on the wheels; a skid goes without one", Owner().Name(),
                          MaxTrails);
      poolFullLogged_ = true;
      return nullptr;
    }
  }
  engine::SceneObject& o = trail->Owner();
  o.SetParent(parentForEffects_.Get(), false);
  // Moved before Clear, so no ribbon is left stretching from where the mark was last used to the
  // new start.
  o.SetPosition(startPos);
  o.SetActive(true);
  trail->emitting = true;
  trail->Clear();
  return trail;
}

// Marks are appended as they are released, so the front is the oldest. Entries whose object has
// been destroyed are dropped on the way.
engine::TrailRenderer* VehicleVFX::TakeOldestFading() {
  while (!fading_.empty()) {
    engine::TrailRenderer* t = fading_.front().trail.Get();
    fading_.erase(fading_.begin());
    if (t) return t;
  }
  return nullptr;
}

void VehicleVFX::WaitVisibleTrail(engine::TrailRenderer* trail) {
  if (!trail) return;
  // Stays where it was laid while it fades.
  trail->Owner().SetParent(parentForEffects_.Get(), true);
  trail->emitting = false;
  // The mark is held until its last points have had a full lifetime to fade: released at 12 with a
  // lifetime of 8, it is free at 20.
  fading_.push_back({trail, engine::Time::GameTime() + trail->lifetime});
}

// Doesn't free the mark at once; it passes through the fading queue like one released by a wheel.
void VehicleVFX::SetTrailAsFree(engine::TrailRenderer* trail) { WaitVisibleTrail(trail); }

void VehicleVFX::FreeFadedTrails() {
  const double now = engine::Time::GameTime();
  // Stops at the first mark that isn't due. This relies on the queue being in order of freeAt,
  // which holds while all marks have the same lifetime.
  while (!fading_.empty() && fading_.front().freeAt <= now) {
    engine::TrailRenderer* t = fading_.front().trail.Get();
    fading_.erase(fading_.begin());
    if (t) ReturnToPool(*t);
  }
}

void VehicleVFX::ReturnToPool(engine::TrailRenderer& trail) {
  trail.Clear();
  trail.Owner().SetActive(false);
  freeTrails_.emplace_back(&trail);
}

// Takes the marks off the wheels without erasing them, so they fade where they lie and don't
// follow the vehicle when it is moved.
void VehicleVFX::ResetAllTrails() {
  for (auto& entry : activeTrails_) {
    if (engine::TrailRenderer* t = entry.second.Get()) WaitVisibleTrail(t);
    entry.second = {};
  }
}

void VehicleVFX::CollisionStay(VehicleController* vehicle, const engine::Collision& collision) {
  VehicleController* own = vehicle_.Get();
  if (!own || own->CurrentSpeed() < 1) return;
  if (const engine::RigidBody* other = collision.rigidbody.Get()) {
    const engine::Vector3 ownVelocity = own->RB() ? own->RB()->Velocity() : engine::Vector3::Zero();
    if ((other->Velocity() - ownVelocity).SqrMagnitude() <= 25) return;  // riding along, not scraping
  }
  // Scrapes go through the same throttle as hits, so a long contact gives repeated bursts at least
  // MinTimeBetweenCollisions apart.
  PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController* /*vehicle*/, const engine::Collision& collision) {
  VehicleController* own = vehicle_.Get();
  // The contact count is checked first because contacts[0] is read below.
  if (!own || collision.contactCount <= 0 || !own->VehicleIsVisible()) return;
  const double now = engine::Time::GameTime();
  if (now - lastCollisionTime_ < MinTimeBetweenCollisions) return;
  lastCollisionTime_ = now;
  const engine::Vector3 v = collision.relativeVelocity;
  const float speed = v.Magnitude();
  // Nearly zero speed gives a zero direction, not a division by zero, and so a magnitude of 0. At
  // speed 10 and 60 degrees from the normal the magnitude is 5.
  const engine::Vector3 d = speed > 1e-5f ? v / speed : engine::Vector3::Zero();
  // Only the speed along the contact normal counts: a glancing scrape is no crash.
  const float magnitude = speed * std::fabs(engine::Vector3::Dot(d, collision.contacts[0].normal));
  const engine::SceneObject* other = collision.gameObject.Get();
  engine::ParticleSystem* system = GetParticlesForCollision(other ? other->Layer() : 0, magnitude);
  if (!system) return;
  // One system serves the whole collision: it is moved to each contact point in turn and played
  // there.
  for (int i = 0; i < collision.contactCount; ++i) {
    system->Owner().SetPosition(collision.contacts[i].point);
    PlayWithChildren(*system);
  }
}

void VehicleVFX::PlayWithChildren(engine::ParticleSystem& system) {
  // The list is a member so that its memory is reused from one burst to the next.
  playScratch_.clear();
  system.GetComponentsInChildren(playScratch_);
  for (engine::ParticleSystem* s : playScratch_) s->Play();
}

engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) {
  // The first fitting band wins, with its upper limit excluded. A band without particles returns
  // null, so that hit shows nothing instead of the default.
  for (const CollissionParticles& c : CollisionParticlesList) {
    if (c.CollisionLayer.Contains(layer) && c.MinMagnitudeCollision <= collisionMagnitude &&
        collisionMagnitude < c.MaxMagnitudeCollision)
      return c.Particles.Get();
  }
  return DefaultCollisionParticles.Get();
}

}  // namespace Zavrin
