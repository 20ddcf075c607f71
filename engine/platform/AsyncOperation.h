#pragma once
// A scene load running in the background, advanced by the loop a little every frame (frames, not game
// time, so it finishes at time scale 0 too). Progress runs from 0 to 0.9 while the scene is read and
// built; it stays at 0.9 while activation is held back, and is 1 once the new scene is active.
#include "engine/core/Event.h"

namespace engine {

class AsyncOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  // The load ended without changing scenes (a missing or malformed scene file).
  bool Failed() const { return failed_; }

  // While false the load stops at 0.9 and the new scene does not replace the current one.
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

  // Raised once, when the operation is done (loaded or failed).
  Event<> completed;

 private:
  friend class SceneManager;
  void Finish(bool failed);

  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool allowActivation_ = true;
};

}  // namespace engine
