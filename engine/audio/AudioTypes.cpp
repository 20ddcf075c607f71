/*
 * Makes audio clips, sources and listeners known to the global type registry and hooks one shared
 * loader to both sound extensions, so the extension only selects this loader.
 */
#include "engine/audio/AudioTypes.h"

#include <span>

#include "engine/assets/AssetLoaders.h"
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
  // Content files name clips by path ("sounds/ui_click.wav"); the decoder tells WAV from Vorbis.
  const AssetLoader clip = [](const AssetLoadRequest& request) {
    // Views the request's own text as raw bytes without copying, so the pointer is good only while
    // the request lives.
    const auto* bytes = reinterpret_cast<const uint8_t*>(request.text.data());
    std::unique_ptr<AudioClip> decoded =
        AudioClip::Decode(request.path, std::span(bytes, request.text.size()));
    if (!decoded) return LoadedAsset::Fail("not a readable WAV or Ogg Vorbis clip");
    return LoadedAsset::Ok(std::move(decoded));
  };
  AssetLoaders::Register(".wav", clip);
  AssetLoaders::Register(".ogg", clip);
}

}  // namespace engine
