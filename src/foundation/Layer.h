#pragma once
#include <cstdint>

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// One physics/render layer (0..31), picked by the designer from the layer list.
struct Layer {
  int32_t value = 0;

  constexpr Layer() = default;
  constexpr Layer(int32_t layer) : value(layer) {}
  constexpr operator int32_t() const { return value; }
};

}  // namespace Zavrin

// Written in content files as a layer number or a layer name.
template <>
struct engine::FieldTraits<Zavrin::Layer> : engine::LayerIndexTraits<Zavrin::Layer> {};
