#pragma once

namespace Zavrin {

// The lamps, the dashboard needles, the wheels' and hits' particles and the skid marks.
void RegisterVisualEffectsTypes();

}  // namespace Zavrin
