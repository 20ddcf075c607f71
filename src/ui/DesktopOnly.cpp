/*
 * Switches its object off at creation on a mobile platform, nothing else.
 */
#include "ui/DesktopOnly.h"

#include "engine/core/SceneObject.h"
#include "foundation/GameSettings.h"

namespace Zavrin {

void DesktopOnly::OnCreate() {
  if (GameSettings::IsMobilePlatform()) Owner().SetActive(false);
}

}  // namespace Zavrin
