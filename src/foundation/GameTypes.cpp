#include "foundation/GameTypes.h"

#include "engine/core/TypeRegistry.h"

namespace Zavrin {

void RegisterGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
}

}  // namespace Zavrin
