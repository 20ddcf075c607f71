#pragma once
#include <vector>

#include "engine/render/Debug.h"

namespace Zavrin {

class BaseAIControl;

// The computer drivers' debug view: while it is on, every rendered frame asks each enabled driver of
// the live scenes for its lines (BaseAIControl::DrawDebug). Switched at run time (F4 in the game,
// `zavrin --ai-lines` from the start); off, it is not among the renderer's drawers, so nothing of
// it runs.
class AIDebugDraw final : public engine::Debug::Drawer {
 public:
  static bool Enabled();
  static void SetEnabled(bool on);
  static void Toggle() { SetEnabled(!Enabled()); }

  void DrawDebug() override;

 private:
  std::vector<BaseAIControl*> drivers_;  // kept between frames: the view allocates once
};

}  // namespace Zavrin
