/*
 * Keeps one process-wide list of listeners in the order they were enabled; a listener joins it
 * once and leaves when disabled or destroyed, so no dangling pointer stays behind.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<AudioListener*>& List() {
  static std::vector<AudioListener*> list;
  return list;
}
}  // namespace

void AudioListener::OnEnable() {
  if (std::find(List().begin(), List().end(), this) == List().end()) List().push_back(this);
}

void AudioListener::OnDisable() { std::erase(List(), this); }

AudioListener::~AudioListener() { std::erase(List(), this); }

const std::vector<AudioListener*>& AudioListener::Enabled() { return List(); }

}  // namespace engine
