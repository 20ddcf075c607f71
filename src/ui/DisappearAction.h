#pragma once
#include <cstdint>

#include "engine/core/EnumNames.h"

namespace Zavrin {

// Which crossing of a hint's trigger starts its fade.
enum class DisappearAction : int32_t {
  OnEnter = 0,
  OnExit = 1,
};

}  // namespace Zavrin

template <>
struct engine::EnumNames<Zavrin::DisappearAction> {
  static constexpr engine::EnumEntry<Zavrin::DisappearAction> kNames[] = {
      {Zavrin::DisappearAction::OnEnter, "OnEnter"}, {Zavrin::DisappearAction::OnExit, "OnExit"}};
};
