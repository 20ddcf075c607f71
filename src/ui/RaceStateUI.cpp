#include "ui/RaceStateUI.h"

#include <fmt/format.h>

#include <cmath>

namespace Zavrin {

void RaceStateUI::Show(bool racing) {
  if (RaceStateGO && RaceStateGO->ActiveSelf() != racing) RaceStateGO->SetActive(racing);
}

void RaceStateUI::PerFrame() {
  if (!IsInitialized()) {
    Show(false);  // the car is gone: nothing to stand anywhere
    return;
  }
  const IRaceStandings* standings = IRaceStandings::Current();
  RaceStanding s;
  const bool racing = standings && standings->TryGetStanding(Vehicle()->Owner(), s);
  Show(racing);
  if (!racing) return;
  // Texts are rewritten only when what they show changes (the lap time every tenth of a second).
  auto put = [this](engine::Text* text, const char* end) {
    if (text) text->text.assign(static_cast<const char*>(buffer_), end);
  };
  const size_t room = sizeof buffer_ - 1;
  if (s.Position != shown_.Position || s.Racers != shown_.Racers)
    put(PositionText.Get(), fmt::format_to_n(buffer_, room, "{}/{}", s.Position, s.Racers).out);
  if (s.Lap != shown_.Lap || s.Laps != shown_.Laps)
    put(LapText.Get(), fmt::format_to_n(buffer_, room, "Lap {}/{}", s.Lap, s.Laps).out);
  const int tenths = s.LapTime > 0 ? static_cast<int>(std::floor(s.LapTime * 10)) : 0;
  if (tenths != shownTenths_)
    put(LapTimeText.Get(),
        fmt::format_to_n(buffer_, room, "{}:{:02}.{}", tenths / 600, tenths / 10 % 60, tenths % 10).out);
  shown_ = s;
  shownTenths_ = tenths;
}

}  // namespace Zavrin
