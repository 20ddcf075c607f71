// The input map (assets/input.json).
#include "engine/input/InputMap.h"

#include "fuzz/FuzzSupport.h"

// The parse result is dropped: malformed text only has to be survived.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  engine::InputMap::Parse(fuzz::Text(data, size));
  return 0;
}
