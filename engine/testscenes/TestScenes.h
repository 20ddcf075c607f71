#pragma once
// Scenes built in code, for looking at the renderer without content files and for the end-to-end
// checks of the real binary (zavrin --scene builtin:NAME):
//   test        a red box on a ground plane, a sun and a spot light
//   e2e         the same layout plus a lamp whose emission switches on at frame kSwitchFrame, a box in
//               front of the camera ("Front"), one behind it ("Behind") and a black sign in the sky
//   e2e-deform  a white bar on black whose mesh is bent into a wide panel on the left at kSwitchFrame
//   ui          a canvas (reference 640x360) on a dark background: a blue panel with a label at
//               x 20..280, y 20..160 from the top left; a white button at x 340..580, y 20..160
//               whose click turns the panel green and its label to "Clicked" (pressed it tints
//               yellow); a slider at x 60..580, y 250..300 (value 0.2, red fill from the left)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

class Runtime;
class MemoryAssetStore;

class TestScenes {
 public:
  static constexpr uint64_t kSwitchFrame = 3;
  static constexpr Color kUiPanelIdle{0.1f, 0.3f, 0.9f, 1.0f};
  static constexpr Color kUiPanelClicked{0.1f, 0.8f, 0.2f, 1.0f};
  static constexpr Color kUiButtonPressed{1.0f, 0.8f, 0.0f, 1.0f};
  static constexpr Color kUiSliderFill{0.9f, 0.1f, 0.1f, 1.0f};

  static const std::vector<std::string>& Names();
  // Builds into the runtime's active scene; meshes and materials go to `assets`.
  static bool Build(std::string_view name, Runtime& runtime, MemoryAssetStore& assets, std::string& error);
};

}  // namespace engine
