#pragma once
// Where the assets folder is, and what an asset path may look like.
#include <string>
#include <string_view>

namespace engine {

class AssetPaths {
 public:
  // The assets folder the apps and tests use: $ZAVRIN_ASSETS when set, else the first `assets/`
  // (holding settings/) above the running executable, else the one in this source tree.
  static std::string DefaultRoot();

  // Cleans a path relative to assets/ ("./a//b.json" -> "a/b.json", backslashes as slashes). Refuses
  // (false, with the reason) an empty path, an absolute one, and any ".." step: content never
  // reaches outside the folder.
  static bool Normalize(std::string_view path, std::string& out, std::string& reason);

  // The extension with its dot, lower case (".json"), or "".
  static std::string Extension(std::string_view path);
};

}  // namespace engine
