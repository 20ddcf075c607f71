#pragma once
#include "engine/core/Component.h"

namespace Zavrin {

struct OtherExtentions {
  // Switches the whole object that carries the component on or off.
  static void SetActive(engine::Component& component, bool value) { component.Owner().SetActive(value); }
};

}  // namespace Zavrin
