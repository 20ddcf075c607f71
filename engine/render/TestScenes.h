#pragma once
// Scenes built in code, for looking at the renderer without content files and for the end-to-end
// checks of the real binary (zavrin --scene builtin:NAME):
//   test        a red box on a ground plane, a sun and a spot light
//   e2e         the same layout plus a lamp whose emission switches on at frame kSwitchFrame, a box in
//               front of the camera ("Front"), one behind it ("Behind") and a black sign in the sky
//   e2e-deform  a white bar on black whose mesh is bent into a wide panel on the left at kSwitchFrame
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;
class MemoryAssetStore;

class TestScenes {
 public:
  static constexpr uint64_t kSwitchFrame = 3;

  static const std::vector<std::string>& Names();
  // Builds into the runtime's active scene; meshes and materials go to `assets`.
  static bool Build(std::string_view name, Runtime& runtime, MemoryAssetStore& assets, std::string& error);
};

}  // namespace engine
