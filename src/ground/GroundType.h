/*
 * Defines the surface kinds and their text names. The values run from 0 to 6 without gaps because
 * GroundDetection uses them as table indices, so a new kind needs a name here and a larger kKinds
 * there.
 */
#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// The kinds of surface a tyre can stand on.
enum class GroundType : int32_t {
  Default = 0,
  Asphalt = 1,
  Ground = 2,
  Sand = 3,
  Gravel = 4,
  Dirt = 5,
  Desert = 6,
};

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::GroundType> {
  static constexpr engine::EnumEntry<Zavrin::GroundType> kNames[] = {
      {Zavrin::GroundType::Default, "Default"}, {Zavrin::GroundType::Asphalt, "Asphalt"},
      {Zavrin::GroundType::Ground, "Ground"},   {Zavrin::GroundType::Sand, "Sand"},
      {Zavrin::GroundType::Gravel, "Gravel"},   {Zavrin::GroundType::Dirt, "Dirt"},
      {Zavrin::GroundType::Desert, "Desert"}};
};
