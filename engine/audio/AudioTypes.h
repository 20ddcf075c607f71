#pragma once
// Registers the audio components and assets with the type registry (idempotent).
namespace engine {

void RegisterAudioTypes();

}  // namespace engine
