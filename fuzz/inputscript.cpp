// Input scripts and the recordings the recorder writes (the same line format), then played through
// to the end as the input system does.
#include "engine/input/InputScript.h"

#include "engine/input/DeviceState.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  engine::InputScript script;
  std::string error;
  if (!script.Parse(fuzz::Text(data, size), "fuzz.txt", error)) return 0;
  engine::DeviceState state;
  engine::GamepadNames names;
  for (int frame = 0; frame < 10000 && !script.Finished(); ++frame) script.Advance(state, names);
  return 0;
}
