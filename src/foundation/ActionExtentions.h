#pragma once
#include <utility>

#include "engine/core/Event.h"

namespace Zavrin {

// Raising a callback list: nothing happens when nobody listens.
struct ActionExtentions {
  template <typename... Args, typename... Params>
  static void SafeInvoke(engine::Event<Args...>& action, Params&&... params) {
    if (!action.Empty()) action.Invoke(std::forward<Params>(params)...);
  }
};

}  // namespace Zavrin
