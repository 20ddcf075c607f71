// The settings files: physics, quality levels, layers and tags. The first byte picks the reader.
#include "engine/assets/LayerTable.h"
#include "engine/assets/QualitySettings.h"
#include "engine/assets/TagTable.h"
#include "engine/physics/PhysicsSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte, and size - 1 would wrap around.
  if (size == 0) return 0;
  engine::LogCapture log;
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  std::string error;
  // The remainder maps every byte to a reader: 6 gives 2, the layer table.
  switch (data[0] % 4) {
    case 0:
      engine::PhysicsSettings::Parse(text);
      break;
    case 1:
      engine::QualitySettings::LoadFromText(text, error);
      // Quality levels are loaded through static calls rather than into a local object, so the
      // built-in ones are put back before the next input.
      engine::QualitySettings::UseBuiltIn();
      break;
    case 2: {
      engine::LayerTable layers;
      layers.LoadText(text, "settings/layers.json");
      break;
    }
    default: {
      engine::TagTable tags;
      tags.LoadText(text, "settings/tags.json");
      break;
    }
  }
  return 0;
}
