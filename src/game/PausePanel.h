#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

// The pause panel of a mode scene. What pausing does is wired in content, on `pauseButton` (the
// PauseTimer stops time, then Open shows the panel): the "Pause" input (Escape, the pad's Start)
// presses that same button, so the keyboard, the pad, the mouse and a finger all pause alike. The
// panel's resume button runs the other way round (PauseTimer.Play, then Close).
class PausePanel : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> panel;   // shown while paused
  engine::Ref<engine::Button> pauseButton;  // on screen while playing; hidden while the panel is up

  void OnStart() override;
  void LateFrame() override;

  void Open();
  void Close();
  bool IsOpen() const { return panel && panel->ActiveSelf(); }

  static void Describe(engine::TypeBuilder<PausePanel>& t) {
    t.Field("panel", &PausePanel::panel).Field("pauseButton", &PausePanel::pauseButton);
  }

 private:
  // The frame the panel last closed in: the Escape that closed it (as Cancel) must not open it again
  // in the same frame, whichever of the two components read the key first.
  std::uint64_t closedInFrame_ = UINT64_MAX;
};
