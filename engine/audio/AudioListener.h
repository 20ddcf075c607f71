#pragma once
// Where the game is heard from: the position and facing of its scene object. One should exist; with
// several enabled the first enabled one hears (logged once). With none, the object tagged
// "MainCamera" hears, and with no such object the world origin facing +z.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class AudioListener : public Component {
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;

  // The enabled listeners, in the order they were enabled.
  static const std::vector<AudioListener*>& Enabled();

  static void Describe(TypeBuilder<AudioListener>&) {}
};

}  // namespace engine
