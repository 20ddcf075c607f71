#pragma once
// A set of layers as bits (bit n = layer n), as ray casts and collision filters take them.
#include <cstdint>

namespace engine {

struct LayerMask {
  uint32_t value = 0;

  static constexpr LayerMask None() { return {0u}; }
  static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
  // The mask of one layer; empty for a layer outside 0..31.
  static constexpr LayerMask Of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }

  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u) != 0; }
  constexpr LayerMask With(int layer) const { return {value | Of(layer).value}; }
  constexpr LayerMask Without(int layer) const { return {value & ~Of(layer).value}; }

  friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return {a.value | b.value}; }
  friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return {a.value & b.value}; }
  friend constexpr LayerMask operator~(LayerMask a) { return {~a.value}; }
  friend constexpr bool operator==(LayerMask a, LayerMask b) = default;
};

}  // namespace engine
