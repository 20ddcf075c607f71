#pragma once
// The dashboard's and the touch panel's artwork, drawn from vector shapes: gauge dials, needles, the
// tachometer's fill band, lamps, the damage diagram's parts, the steering wheel, buttons and the
// stick. All white, tinted in the templates.
#include <string>
#include <vector>

#include "uigen/Raster.h"

namespace uigen {

struct Art {
  std::string name;  // file textures/ui/<name>.png
  Raster picture;
};

// Geometry the templates are laid out against.
struct ArtLayout {
  // The tachometer sweeps from -120 to +120 degrees about the dial centre (0 up, clockwise); a
  // radial fill that starts at the bottom and runs clockwise covers it between these amounts.
  static constexpr float kTachoSweep = 120;
  static constexpr float kTachoFillStart = (180.0f - kTachoSweep) / 360.0f;
  static constexpr float kTachoFillEnd = (180.0f + kTachoSweep) / 360.0f;
  // Needle pictures turn about this fraction of their height from the bottom.
  static constexpr float kNeedlePivot = 0.125f;
  // ... and are drawn only beyond this fraction of the way from the pivot to the tip.
  static constexpr float kNeedleClear = 0.4f;
};

std::vector<Art> BuildUiArt();
// Writes every picture to <assets>/textures/ui/; false with the reason on failure.
bool WriteUiArt(const std::string& assetsDir, const std::vector<Art>& art, std::string& error);

}  // namespace uigen
