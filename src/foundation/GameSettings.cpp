/*
 * Passes the platform question on to the engine's Application at each call.
 */
#include "foundation/GameSettings.h"

#include "engine/platform/Application.h"

namespace Zavrin {

bool GameSettings::IsMobilePlatform() { return engine::Application::IsMobilePlatform(); }

}  // namespace Zavrin
