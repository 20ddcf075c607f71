/*
 * Records device input as one JSON object per line, holding just what changed since the frame
 * before. Open resets the remembered state, Write compares each frame with it and then replaces
 * it, and Close adds a last line with the frame count. Frames without changes are counted but get
 * no line, so a reader has to go by the frame numbers.
 */
#include "engine/input/InputRecorder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Shortest text that reads back as the same float.
void Number(std::string& s, float v) {
  // JSON cannot express NaN or infinity, so they are written as 0.
  fmt::format_to(std::back_inserter(s), "{}", std::isfinite(v) ? v : 0.0f);
}

void Pair(std::string& s, Vector2 v) {
  s += '[';
  Number(s, v.x);
  s += ", ";
  Number(s, v.y);
  s += ']';
}

// Starts a field: `, "name": `.
void Field(std::string& s, std::string_view name) {
  // The leading comma works for every field because Write puts the frame number in front of them
  // all.
  fmt::format_to(std::back_inserter(s), ", \"{}\": ", name);
}

void Keys(std::string& s, std::string_view name, const std::bitset<kKeyCodeCount>& keys) {
  if (keys.none()) return;
  Field(s, name);
  s += '[';
  bool first = true;
  for (size_t k = 0; k < keys.size(); ++k) {
    if (!keys.test(k)) continue;
    fmt::format_to(std::back_inserter(s), "{}\"{}\"", first ? "" : ", ",
                   KeyCodeName(static_cast<KeyCode>(k)));
    first = false;
  }
  s += ']';
}

}  // namespace

// Ends a recording still in progress first. After a failure no file is open and Write does
// nothing. Starting from a default state makes the first frame list everything already held.
bool InputRecorder::Open(const std::string& path, std::string& error) {
  Close();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = fmt::format("cannot create the input recording '{}': {}", path, std::strerror(errno));
    return false;
  }
  path_ = path;
  last_ = DeviceState{};
  lastNames_ = GamepadNames{};
  lastDt_ = -1;  // the first line always says its frame time
  frames_ = 0;
  return true;
}

void InputRecorder::Write(double dt, const DeviceState& s, const GamepadNames& names) {
  if (!file_) return;
  // Counted before anything else, so the first frame is 1.
  ++frames_;
  line_.clear();
  if (dt != lastDt_) {
    Field(line_, "dt");
    fmt::format_to(std::back_inserter(line_), "{}", std::isfinite(dt) ? dt : 0.0);
    lastDt_ = dt;
  }
  // With A held before and A and W held now, s & ~last leaves W for "keyDown"; the reverse, last &
  // ~s, leaves nothing for "keyUp".
  Keys(line_, "keyDown", s.keys & ~last_.keys);
  Keys(line_, "keyUp", last_.keys & ~s.keys);
  if (!(s.mousePosition == last_.mousePosition)) {
    Field(line_, "mouse");
    Pair(line_, s.mousePosition);
  }
  // Motion and scroll are amounts per frame, so they are compared with zero, not with the last
  // frame: the same motion twice in a row must be written twice.
  if (!(s.mouseDelta == Vector2::Zero())) {
    Field(line_, "mouseDelta");
    Pair(line_, s.mouseDelta);
  }
  if (!(s.scroll == Vector2::Zero())) {
    Field(line_, "scroll");
    Pair(line_, s.scroll);
  }
  bool anyAxis = false;
  for (int p = 0; p < kMaxGamepads; ++p) {
    for (int a = 0; a < kGamepadAxisCount; ++a) {
      if (s.padAxes[p][a] == last_.padAxes[p][a]) continue;
      if (!anyAxis) Field(line_, "axes");
      // Slot 0 goes without a prefix: "LeftX" is slot 0 and "1:LeftX" is slot 1.
      line_ += anyAxis ? ", \"" : "{\"";
      if (p > 0) fmt::format_to(std::back_inserter(line_), "{}:", p);
      // Indexed by axis number, so kNames must keep the order of the enum.
      fmt::format_to(std::back_inserter(line_), "{}\": ", EnumNames<GamepadAxis>::kNames[a].name);
      Number(line_, s.padAxes[p][a]);
      anyAxis = true;
    }
  }
  if (anyAxis) line_ += '}';
  bool anyTouch = false;
  for (int i = 0; i < s.contactCount; ++i) {
    const TouchContact& c = s.contacts[i];
    const int before = last_.FindContact(c.id);
    // An id that was lifted or canceled last frame counts as a new finger, so its position is
    // written even if it has not changed.
    const bool fresh = before < 0 || last_.contacts[before].ended || last_.contacts[before].canceled;
    const bool moved = fresh || !(last_.contacts[before].position == c.position);
    // A resting finger writes nothing; one lifted in place writes its id and "up" without a
    // position.
    if (!moved && !c.ended && !c.canceled) continue;
    if (!anyTouch) Field(line_, "touches");
    line_ += anyTouch ? ", " : "[";
    fmt::format_to(std::back_inserter(line_), "{{\"id\": {}", c.id);
    if (moved) {
      line_ += ", \"pos\": ";
      Pair(line_, c.position);
    }
    if (c.ended) line_ += ", \"up\": true";
    if (c.canceled) line_ += ", \"cancel\": true";
    line_ += '}';
    anyTouch = true;
  }
  if (anyTouch) line_ += ']';
  if (!(s.acceleration == last_.acceleration)) {
    Field(line_, "accel");
    line_ += '[';
    Number(line_, s.acceleration.x);
    line_ += ", ";
    Number(line_, s.acceleration.y);
    line_ += ", ";
    Number(line_, s.acceleration.z);
    line_ += ']';
  }
  if (names != lastNames_ || s.padConnected != last_.padConnected) {
    // Free slots after the last connected one are dropped: pads in slots 0 and 2 give three
    // entries with null in the middle, and no pads give [].
    int count = kMaxGamepads;
    while (count > 0 && !s.padConnected[count - 1]) --count;
    Field(line_, "gamepads");
    line_ += '[';
    for (int p = 0; p < count; ++p) {
      if (p > 0) line_ += ", ";
      // dump() adds the quotes and escapes the name.
      line_ += s.padConnected[p] ? nlohmann::json(names[p].empty() ? "Gamepad" : names[p]).dump() : "null";
    }
    line_ += ']';
    lastNames_ = names;
  }
  // Must come before the early return: a frame without a line can still differ from last_, for
  // instance when a lifted contact has gone.
  last_ = s;
  if (line_.empty()) return;
  std::fprintf(file_, "{\"frame\": %d%s}\n", frames_, line_.c_str());
}

// Copies the recording so far while it goes on. The flush lets the second handle see what is still
// buffered, and the end line goes into `text` alone, not the file. `text` is untouched on failure.
bool InputRecorder::Snapshot(std::string& text) const {
  if (!file_ || std::fflush(file_) != 0) return false;
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) return false;
  text.clear();
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  if (frames_ > 0) fmt::format_to(std::back_inserter(text), "{{\"frame\": {}, \"end\": true}}\n", frames_);
  return true;
}

void InputRecorder::Close() {
  if (!file_) return;
  // Keeps the length of a recording whose last frames had no changes.
  if (frames_ > 0) std::fprintf(file_, "{\"frame\": %d, \"end\": true}\n", frames_);
  // fclose writes out what is still buffered, so a full disk may show up just here. The stream is
  // gone even when it fails, hence file_ is cleared either way.
  if (std::fclose(file_) != 0)
    log::Error("Input: the recording '{}' may be incomplete: {}", path_, std::strerror(errno));
  file_ = nullptr;
}

}  // namespace engine
