#include "ui/FPSCounter.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Time.h"

namespace Zavrin {

void FPSCounter::OnStart() { Text = GetComponent<engine::Text>(); }

void FPSCounter::LateFrame() {
  if (Timer < UpdateTime) {
    Timer += engine::Time::DeltaTime();
    ++FpsCount;
    return;
  }
  // Frame time is scaled; the time scale turns it back into real time. Paused (scale 0), the timer
  // never fills and the readout keeps its last value.
  const float fps = std::nearbyint(engine::Time::TimeScale() * FpsCount / Timer);
  if (Text) {
    const auto end = fmt::format_to_n(number_, sizeof number_ - 1, "{}", static_cast<long>(fps)).out;
    Text->text.assign(number_, end);
  }
  FpsCount = 0;
  Timer = 0;
}

}  // namespace Zavrin
