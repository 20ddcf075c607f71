#pragma once
// Global audio controls, over the running audio system.
#include <string_view>

#include "engine/core/Vector3.h"

namespace engine {

class AudioClip;

class Audio {
 public:
  // 0..1 over everything (values outside are clamped; not-a-number is refused with an error).
  static void SetMasterVolume(float volume);
  static float MasterVolume();

  // Plays `clip` once at a world point, fully positional (logarithmic fade from 1 m to 500 m).
  // False when it cannot play (no clip, no audio system, no free voice).
  static bool PlayClipAtPoint(const AudioClip* clip, const Vector3& position, float volume = 1);

  // "headless", "openal", or "none" when no audio system runs.
  static std::string_view BackendName();
};

}  // namespace engine
