#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// Which breaking-glass sound a window plays; the car's sound component picks the clip.
enum class GlassShardsType : int32_t { None = 0, Easy = 1, Medium = 2, Hard = 3 };

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::GlassShardsType> {
  static constexpr engine::EnumEntry<Zavrin::GlassShardsType> kNames[] = {
      {Zavrin::GlassShardsType::None, "None"},
      {Zavrin::GlassShardsType::Easy, "Easy"},
      {Zavrin::GlassShardsType::Medium, "Medium"},
      {Zavrin::GlassShardsType::Hard, "Hard"}};
};
