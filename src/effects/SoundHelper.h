#pragma once

namespace engine {
class SceneObject;
}  // namespace engine

namespace Zavrin {

// Small sound facts and helpers for the menus and the on-foot character.
class SoundHelper {
 public:
  // One listener hears the whole scene: there is no second player's sound.
  static bool SoundSupportSplitScreen() { return false; }
  // Gives `target` an audio listener unless it has one.
  static void TryAddAudioListiner(engine::SceneObject& target);
};

}  // namespace Zavrin
