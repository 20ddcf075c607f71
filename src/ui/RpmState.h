#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// How close the engine runs to its rev limiter; the tachometer takes a colour per state.
enum class RpmState : int32_t {
  Low = 0,
  Medium = 1,
  High = 2,
};

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::RpmState> {
  static constexpr engine::EnumEntry<Zavrin::RpmState> kNames[] = {
      {Zavrin::RpmState::Low, "Low"}, {Zavrin::RpmState::Medium, "Medium"}, {Zavrin::RpmState::High, "High"}};
};
