/*
 * Turns script text into a list of steps, one for each frame that has lines, and replays them onto
 * a device state the script keeps for itself. Parse works in local variables and replaces the
 * members only after the last line has passed, so a refused script leaves the earlier one and its
 * position untouched. During play, NextFrameTime peeks at the coming frame, and Advance clears
 * what lasts a single frame, applies that frame's step and copies the whole state out. next_ marks
 * the first step not yet applied while played_ counts frames, so frames without a step still play.
 */
#include "engine/input/InputScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/input/JsonText.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// The type is tested first because get<double>() throws on a value that is not a number.
bool Finite(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Both entries are checked before `out` is written, so a refused value leaves it as it was.
bool ReadVector2(const Json& v, Vector2& out) {
  if (!v.is_array() || v.size() != 2 || !Finite(v[0]) || !Finite(v[1])) return false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}

bool ReadVector3(const Json& v, Vector3& out) {
  if (!v.is_array() || v.size() != 3 || !Finite(v[0]) || !Finite(v[1]) || !Finite(v[2])) return false;
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}

// "LeftX" (gamepad 0) or "2:LeftX" (gamepad 2).
bool ReadAxisName(std::string_view text, int& pad, int& axis) {
  pad = 0;
  // The size test leaves at least one character after the colon. "2:LeftX" gives pad 2 and goes on
  // as "LeftX"; a prefix that does not fit stays in the text, so the name search below refuses it.
  if (text.size() > 2 && text[1] == ':' && text[0] >= '0' && text[0] < '0' + kMaxGamepads) {
    pad = text[0] - '0';
    text.remove_prefix(2);
  }
  for (const auto& entry : EnumNames<GamepadAxis>::kNames) {
    if (text == entry.name) {
      axis = static_cast<int>(entry.value);
      return true;
    }
  }
  return false;
}

}  // namespace

bool InputScript::Parse(std::string_view text, std::string_view name, std::string& error) {
  std::vector<Step> steps;
  std::vector<int> down;     // touches down after the frame read last
  std::vector<int> lifting;  // touches that end at the frame read last
  int lastFrame = 0;
  bool ended = false;
  size_t lineNumber = 0;
  size_t start = 0;
  // With `<=`, text ending in a newline gets one more pass over an empty line, which is skipped.
  // Without a final newline, stop is the text size and start moves past it, which ends the loop.
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    start = stop + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The line was counted before this skip, so error messages keep the numbering of the whole
    // text.
    if (line.empty() || line.front() == '#' || line.starts_with("//")) continue;

    auto fail = [&](std::string_view message) {
      error = fmt::format("Input script '{}': line {}: {}", name, lineNumber, message);
      return false;
    };
    if (ended) return fail("nothing may follow the \"end\" line");
    // The parser is given the line number, so the message below adds none of its own, unlike fail.
    LoadResult<Json> parsed = ParseJsonText(line, lineNumber);
    if (!parsed) {
      error = fmt::format("Input script '{}': {}", name, parsed.Error());
      return false;
    }
    const Json& j = parsed.Value();
    if (!j.is_object()) return fail("each line must be a JSON object");
    auto frameField = j.find("frame");
    int frame = 0;
    if (frameField == j.end() || !frameField->is_number_integer() ||
        !JsonInt(*frameField, 1, 1'000'000'000, frame))
      return fail("needs a \"frame\" number from 1 on");
    // An equal frame is allowed: lines for frames 3, 3 and 5 make two steps, the first merged from
    // two lines.
    if (frame < lastFrame) return fail(fmt::format("frame {} comes after frame {}", frame, lastFrame));
    // Lifted touches leave `down` only when a new frame starts. A touch with "up" at frame 40
    // still counts as down on a second line for frame 40, but at frame 41 it needs a "pos" again.
    if (steps.empty() || steps.back().frame != frame) {
      // The touches lifted at the previous frame are gone from this one.
      for (int id : lifting) std::erase(down, id);
      lifting.clear();
      steps.push_back(Step{});
      steps.back().frame = frame;
    }
    Step& step = steps.back();
    // The "end" line passes here too, so {"frame": 120, "end": true} stretches the script to 120
    // frames even if the last change came at frame 40.
    lastFrame = frame;

    for (const auto& [field, value] : j.items()) {
      if (field == "frame") continue;
      if (field == "dt") {
        // Zero is refused because a step's dt of 0 means that the duration does not change.
        if (!Finite(value) || value.get<double>() <= 0)
          return fail("\"dt\" must be a positive number of seconds");
        step.dt = value.get<double>();
      } else if (field == "keyDown" || field == "keyUp") {
        if (!value.is_array()) return fail(fmt::format("\"{}\" must be a list of key names", field));
        for (const Json& k : value) {
          KeyCode key;
          if (!k.is_string() || !KeyCodeFromName(k.get_ref<const std::string&>(), key) ||
              key == KeyCode::None)
            return fail(fmt::format("unknown key {}", JsonExcerpt(k)));
          (field == "keyDown" ? step.down : step.up).push_back(key);
        }
      } else if (field == "mouse") {
        Vector2 p;
        if (!ReadVector2(value, p)) return fail("\"mouse\" must be [x, y] in pixels");
        step.mouse = p;
      } else if (field == "mouseDelta") {
        // This writes straight into the step, so a second line for the same frame replaces the
        // movement and does not add to it. Scroll works the same way.
        if (!ReadVector2(value, step.mouseDelta)) return fail("\"mouseDelta\" must be [dx, dy] in pixels");
      } else if (field == "scroll") {
        if (!ReadVector2(value, step.scroll)) return fail("\"scroll\" must be [x, y] in wheel ticks");
      } else if (field == "accel") {
        Vector3 a;
        if (!ReadVector3(value, a)) return fail("\"accel\" must be [x, y, z] in g");
        step.accel = a;
      } else if (field == "axes") {
        if (!value.is_object()) return fail("\"axes\" must be an object of gamepad axes");
        for (const auto& [axisName, v] : value.items()) {
          AxisChange change{};
          if (!ReadAxisName(axisName, change.pad, change.axis))
            return fail(
                fmt::format("unknown gamepad axis \"{}\" (LeftX, LeftY, RightX, RightY, LeftTrigger, "
                            "RightTrigger, optionally after a gamepad slot as in \"1:LeftX\")",
                            axisName));
          if (!Finite(v) || std::abs(v.get<double>()) > 1)
            return fail(fmt::format("axis \"{}\" must lie in -1..1", axisName));
          change.value = v.get<float>();
          step.axes.push_back(change);
        }
      } else if (field == "touches") {
        if (!value.is_array()) return fail("\"touches\" must be a list");
        for (const Json& t : value) {
          TouchChange change{};
          if (!t.is_object()) return fail("each touch must be an object with an \"id\"");
          for (const auto& [key, v] : t.items()) {
            if (key == "id") {
              if (!v.is_number_integer() || !JsonInt(v, 0, 1000, change.id))
                return fail("a touch \"id\" must be a number from 0 to 1000");
            } else if (key == "pos") {
              if (!ReadVector2(v, change.position)) return fail("a touch \"pos\" must be [x, y] in pixels");
              change.hasPosition = true;
            } else if (key == "up" || key == "cancel") {
              if (!v.is_boolean()) return fail(fmt::format("a touch \"{}\" must be true or false", key));
              (key == "up" ? change.up : change.cancel) = v.get<bool>();
            } else {
              return fail(fmt::format("unknown touch field \"{}\" (id, pos, up, cancel)", key));
            }
          }
          if (!t.contains("id")) return fail("each touch needs an \"id\"");
          // Fields may come in any order, so this check waits until the whole touch is read. A new
          // touch must have a position, while one already down may leave it out and stay where it
          // is.
          const bool isDown = std::find(down.begin(), down.end(), change.id) != down.end();
          if (!isDown) {
            if (!change.hasPosition)
              return fail(fmt::format("touch {} is not down: give its \"pos\"", change.id));
            // Touches lifted at this frame still count towards the limit, as they keep their
            // contact in the played state until the next frame.
            if (static_cast<int>(down.size()) == kMaxTouches)
              return fail(fmt::format("more than {} touches at once", kMaxTouches));
            down.push_back(change.id);
          }
          // A touch can start and lift in one entry: it joins both lists here and is gone at the
          // next frame.
          if (change.up || change.cancel) lifting.push_back(change.id);
          step.touches.push_back(change);
        }
      } else if (field == "gamepads") {
        if (!value.is_array() || value.size() > static_cast<size_t>(kMaxGamepads))
          return fail(
              fmt::format("\"gamepads\" must list up to {} names (null for a free slot)", kMaxGamepads));
        // Slots missing from the list keep an empty name, which Apply reads as no gamepad. A list
        // with one name therefore disconnects every slot but 0.
        GamepadNames names;
        for (size_t i = 0; i < value.size(); ++i) {
          if (value[i].is_string()) {
            names[i] = value[i].get<std::string>();
          } else if (!value[i].is_null()) {
            return fail("\"gamepads\" must list names (null for a free slot)");
          }
        }
        step.gamepads = names;
      } else if (field == "end") {
        if (value != true) return fail("\"end\" can only be true");
        // This takes effect from the next line that is not blank or a comment; other fields beside
        // "end" still count.
        ended = true;
      } else {
        return fail(fmt::format("unknown field \"{}\"", field));
      }
    }
  }
  // Nothing can fail from here on. Playback restarts before frame 1 with a fresh device state; a
  // script without steps has a last frame of 0 and is finished at once.
  steps_ = std::move(steps);
  lastFrame_ = lastFrame;
  next_ = 0;
  played_ = 0;
  dt_ = kDefaultFrameTime;
  state_ = DeviceState{};
  return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("Input script '{}': cannot open the file", path);
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return Parse(text, path, error);
}

double InputScript::NextFrameTime() const {
  // played_ + 1 is the frame Advance would play next. With dt 0.02 at frame 1 and no other dt,
  // frame 1 takes it from its step and later frames take it from dt_, where Apply stored it.
  if (next_ < steps_.size() && steps_[next_].frame == played_ + 1 && steps_[next_].dt > 0)
    return steps_[next_].dt;
  return dt_;
}

void InputScript::Apply(const Step& step, GamepadNames& names) {
  if (step.dt > 0) dt_ = step.dt;
  // Presses go before releases, so a key in both lists of one step ends up released.
  for (KeyCode k : step.down) state_.SetHeld(k, true);
  for (KeyCode k : step.up) state_.SetHeld(k, false);
  if (step.mouse) state_.mousePosition = *step.mouse;
  state_.mouseDelta = step.mouseDelta;
  state_.scroll = step.scroll;
  for (const AxisChange& a : step.axes) state_.padAxes[a.pad][a.axis] = a.value;
  for (const TouchChange& t : step.touches) {
    int i = state_.FindContact(t.id);
    if (i < 0) {
      // With every contact slot taken, a new touch is passed over so that the array is not
      // overrun.
      if (state_.contactCount == kMaxTouches) continue;
      i = state_.contactCount++;
      state_.contacts[i] = TouchContact{t.id, t.position, false, false};
    } else if (t.hasPosition) {
      state_.contacts[i].position = t.position;
    }
    // Keeping the earlier flag matters when two lines of one frame name the same touch: the
    // second, without "up", must not undo the first.
    state_.contacts[i].ended = state_.contacts[i].ended || t.up;
    state_.contacts[i].canceled = state_.contacts[i].canceled || t.cancel;
  }
  if (step.accel) state_.acceleration = *step.accel;
  if (step.gamepads) {
    names = *step.gamepads;
    for (int p = 0; p < kMaxGamepads; ++p) {
      // The axes of an empty slot go back to rest, or a stick would stay tilted after its gamepad
      // went. As this comes after the axis changes, values the same step gave that slot are
      // dropped.
      state_.padConnected[p] = !names[p].empty();
      if (!state_.padConnected[p]) state_.padAxes[p].fill(0);
    }
  }
}

bool InputScript::Advance(DeviceState& state, GamepadNames& names) {
  // At the end neither `state` nor `names` is touched, so the caller can fill them from another
  // source.
  if (played_ >= lastFrame_) return false;
  ++played_;
  // Clearing comes before the step is applied, otherwise the step's own movement would be lost.
  // Contacts lifted at the last frame were visible for that one frame and go now.
  state_.mouseDelta = Vector2::Zero();
  state_.scroll = Vector2::Zero();
  state_.DropLiftedContacts();
  while (next_ < steps_.size() && steps_[next_].frame == played_) Apply(steps_[next_++], names);
  // The caller gets a copy, so changes it makes to its own state do not leak into later script
  // frames.
  state = state_;
  return true;
}

}  // namespace engine
