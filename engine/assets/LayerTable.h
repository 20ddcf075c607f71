#pragma once
// The names of the 32 layers, from assets/settings/layers.json. Content files and code name layers
// ("Vehicle", "Road") and this table turns the names into numbers.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/LayerMask.h"

namespace engine {

class LayerTable {
 public:
  static constexpr int kCount = 32;

  // The engine's defaults: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
  LayerTable();

  // The project's table. On first use it reads settings/layers.json from AssetPaths::DefaultRoot()
  // when the file exists.
  static LayerTable& Global();

  // -1 for an unknown or empty name.
  int NameToLayer(std::string_view name) const;
  // "" for an unnamed layer or a number outside 0..31.
  const std::string& LayerToName(int layer) const;
  // The mask of the named layers; unknown names are logged and left out.
  LayerMask GetMask(std::initializer_list<std::string_view> names) const;

  void SetName(int layer, std::string name);
  void ResetToDefaults();

  // `{"layers": ["Default", "TransparentFX", ...]}`, up to 32 names (index = layer). On a problem
  // the error is logged (with `file`) and the table is left as it was.
  bool LoadText(std::string_view text, std::string_view file);
  bool LoadFile(const std::string& file);
  // The file text for the current names.
  std::string ToText() const;

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace engine
