#pragma once

namespace Zavrin {

// The dashboard, the touch controls and the settings widgets.
void RegisterHudTypes();

}  // namespace Zavrin
