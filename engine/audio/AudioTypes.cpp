#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterAudioTypes() {
  auto& types = TypeRegistry::Global();
  types.AddAsset<AudioClip>("AudioClip");
  types.AddComponent<AudioSource>("AudioSource");
  types.AddComponent<AudioListener>("AudioListener");
}

}  // namespace engine
