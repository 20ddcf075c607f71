#pragma once
// One layer, 0..31, as a field type: content files give it as a number or a layer name.
namespace engine {

struct LayerIndex {
  int value = 0;

  friend constexpr bool operator==(LayerIndex a, LayerIndex b) = default;
};

}  // namespace engine
