#pragma once
// Layers: 32 of them, by index 0..31. A LayerMask is a set of layers as bits; a LayerIndex is one
// layer. Both are plain values so that content files can name them (by layer names or numbers).
#include <cstdint>

namespace engine {

struct LayerMask {
  uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(uint32_t bits) : value(bits) {}
  constexpr operator uint32_t() const { return value; }
  constexpr bool Contains(int layer) const { return (value >> (static_cast<unsigned>(layer) & 31u)) & 1u; }
  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
  static constexpr LayerMask Of(int layer) { return LayerMask(1u << (static_cast<unsigned>(layer) & 31u)); }
  friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
};

struct LayerIndex {
  int value = 0;

  constexpr LayerIndex() = default;
  constexpr LayerIndex(int layer) : value(layer) {}
  constexpr operator int() const { return value; }
  friend constexpr bool operator==(LayerIndex a, LayerIndex b) { return a.value == b.value; }
};

}  // namespace engine
