#pragma once
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

// The pause and play buttons: they stop and restart game time. Scene loads run on frames and real
// time, so a load started while paused still completes.
class PauseTimer : public engine::Component {
 public:
  void Pause();
  void Play();

  static void Describe(engine::TypeBuilder<PauseTimer>&) {}
};
