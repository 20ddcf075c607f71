#pragma once
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace Zavrin {

// Keeps its object on a desktop and switches it off on a phone: the key list means nothing without
// a keyboard, and on a phone it would lie under the touch panel's buttons.
class DesktopOnly : public engine::Component {
 public:
  void OnCreate() override;

  static void Describe(engine::TypeBuilder<DesktopOnly>&) {}
};

}  // namespace Zavrin
