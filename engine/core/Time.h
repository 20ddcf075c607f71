#pragma once
// The clocks every component reads. The running loop (Runtime) advances them; nothing else writes
// them, and nothing in the simulation reads the wall clock.
#include <cstdint>

namespace engine {

class Time {
 public:
  // Scaled time of the current frame; inside a physics step this is the fixed step.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static float TimeScale();
  // Game time (scaled): at the current physics step while stepping, else at this frame.
  static double GameTime();
  static double FixedTime();
  static double TimeSinceLevelLoad();
  // Real seconds since the runtime started (unscaled, advances at time scale 0 too).
  static double RealtimeSinceStartup();
  static uint64_t FrameCount();
  static bool InPhysicsStep();

  // A scale below 0 or not a number is refused with a log error; 0 pauses the simulation.
  static void SetTimeScale(float scale);
  // The fixed step must be positive and finite; anything else is refused with a log error.
  static void SetFixedDeltaTime(float step);

 private:
  friend class Runtime;
  struct State {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    double time = 0;
    double fixedTime = 0;
    double levelLoadTime = 0;
    double realtime = 0;
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
  };
  static State& Mutable();
};

}  // namespace engine
