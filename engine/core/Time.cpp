/*
 * Holds the clocks in one shared state that the getters read and the two setters change after
 * checking their input. Inside a physics step, DeltaTime and GameTime switch to the fixed clock,
 * so the same component code works in both places.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {

Time::State& Time::Mutable() {
  static State state;
  return state;
}

float Time::DeltaTime() {
  const State& s = Mutable();
  return s.inPhysicsStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::UnscaledDeltaTime() { return Mutable().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return Mutable().fixedDeltaTime; }
float Time::TimeScale() { return Mutable().timeScale; }
double Time::GameTime() {
  const State& s = Mutable();
  return s.inPhysicsStep ? s.fixedTime : s.time;
}
double Time::FixedTime() { return Mutable().fixedTime; }
// Follows GameTime's switch: in a step at fixed time 5.0, a level loaded at 3.0 gives 2.0.
double Time::TimeSinceLevelLoad() { return GameTime() - Mutable().levelLoadTime; }
double Time::RealtimeSinceStartup() { return Mutable().realtime; }
uint64_t Time::FrameCount() { return Mutable().frameCount; }
bool Time::InPhysicsStep() { return Mutable().inPhysicsStep; }

void Time::SetTimeScale(float scale) {
  // Written as a negated comparison so that NaN, which fails every ordered comparison, is refused
  // too; infinity needs the second test.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    log::Error("Time scale {} refused: it must be a finite number of at least 0", scale);
    return;
  }
  Mutable().timeScale = scale;
}

void Time::SetFixedDeltaTime(float step) {
  if (!(step > 0) || !std::isfinite(step)) {
    log::Error("Fixed time step {} refused: it must be a positive finite number of seconds", step);
    return;
  }
  Mutable().fixedDeltaTime = step;
}

}  // namespace engine
