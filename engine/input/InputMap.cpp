/*
 * Turns the JSON text of an input map into one flat list of bindings. Parse checks the top level,
 * then hands each entry to ReadAxis or ReadButton, which fill one InputAxis and stop at the first
 * mistake. An EntryReader puts the entry's position into the message, and the failure travels back
 * up as false plus a filled error string. Load wraps Parse for files and falls back to Defaults(),
 * so its caller gets a map either way.
 */
#include "engine/input/InputMap.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/input/DeviceState.h"
#include "engine/input/JsonText.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Joins the names for an error message; MouseAxis gives "X, Y, ScrollWheel".
template <typename E>
std::string EnumChoices() {
  std::string s;
  for (const auto& entry : EnumNames<E>::kNames) s += fmt::format("{}{}", s.empty() ? "" : ", ", entry.name);
  return s;
}

// Checks and converts the fields of one entry. It keeps a reference to the caller's error string,
// so it must not outlive that string.
class EntryReader {
 public:
  EntryReader(std::string where, std::string& error) : where_(std::move(where)), error_(error) {}

  // Returns false so that a caller can report and leave in one statement.
  bool Fail(std::string_view message) {
    error_ = fmt::format("{}: {}", where_, message);
    return false;
  }

  // Appends as it goes, so a failure leaves the keys read before it in `out`; Parse then drops the
  // whole map. A name that resolves to KeyCode::None is refused like an unknown one. An empty list
  // passes.
  bool Keys(const Json& value, std::string_view field, std::vector<KeyCode>& out) {
    if (!value.is_array()) return Fail(fmt::format("\"{}\" must be a list of key names", field));
    for (const Json& k : value) {
      KeyCode key;
      if (!k.is_string()) return Fail(fmt::format("\"{}\" must be a list of key names", field));
      if (!KeyCodeFromName(k.get_ref<const std::string&>(), key) || key == KeyCode::None)
        return Fail(fmt::format("unknown key \"{}\"", k.get_ref<const std::string&>()));
      out.push_back(key);
    }
    return true;
  }

  // The range is checked as a double, before narrowing. `max` is widened for the comparison: 0.99f
  // becomes slightly more than 0.99, so 0.99 in the file still passes.
  bool Number(const Json& value, std::string_view field, float& out, float max) {
    if (!value.is_number()) return Fail(fmt::format("\"{}\" must be a number", field));
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < 0 || v > max)
      return Fail(fmt::format("\"{}\" must lie between 0 and {}", field, max));
    out = static_cast<float>(v);
    return true;
  }

  bool Flag(const Json& value, std::string_view field, bool& out) {
    if (!value.is_boolean()) return Fail(fmt::format("\"{}\" must be true or false", field));
    out = value.get<bool>();
    return true;
  }

  void SetWhere(std::string where) { where_ = std::move(where); }

 private:
  std::string where_;
  std::string& error_;
};

bool ReadAxis(const Json& entry, size_t index, InputAxis& axis, std::string& error) {
  EntryReader r(fmt::format("axes[{}]", index), error);
  if (!entry.is_object()) return r.Fail("must be an object");
  auto name = entry.find("name");
  if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    return r.Fail("needs a \"name\"");
  axis.name = name->get<std::string>();
  // From here on errors also give the name, as in: axes[3] "Vertical".
  r.SetWhere(fmt::format("axes[{}] \"{}\"", index, axis.name));

  const bool keys = entry.contains("positive") || entry.contains("negative");
  const bool pad = entry.contains("gamepadAxis");
  const bool mouse = entry.contains("mouseAxis");
  // Each bool adds 0 or 1. Keys on both sides count as one source, while "positive" together with
  // "mouseAxis" gives 2 and fails.
  if (keys + pad + mouse != 1)
    return r.Fail(
        "needs exactly one source: \"positive\"/\"negative\" keys, \"gamepadAxis\" or \"mouseAxis\"");
  // The defaults of the source go in before the loop, because nlohmann::json visits fields in
  // alphabetical order. For a trigger with "dead": 0.05, "dead" comes before "gamepadAxis";
  // setting 0.19 on reaching the latter would overwrite the file's value. Keys keep the defaults
  // of InputAxis.
  if (pad) {
    axis.kind = InputAxisKind::Gamepad;
    axis.gravity = 0;
    axis.sensitivity = 1;
    axis.dead = 0.19f;
  } else if (mouse) {
    axis.kind = InputAxisKind::Mouse;
    axis.gravity = 0;
    axis.sensitivity = 0.1f;
  }

  for (const auto& [field, value] : entry.items()) {
    bool ok = true;
    if (field == "name") {
      continue;
    } else if (field == "positive" || field == "negative") {
      ok = r.Keys(value, field, field == "positive" ? axis.positive : axis.negative);
    } else if (field == "gamepadAxis") {
      if (!value.is_string() || !EnumFromName(value.get_ref<const std::string&>(), axis.gamepadAxis))
        return r.Fail(fmt::format("\"gamepadAxis\" must be one of {}", EnumChoices<GamepadAxis>()));
    } else if (field == "mouseAxis") {
      if (!value.is_string() || !EnumFromName(value.get_ref<const std::string&>(), axis.mouseAxis))
        return r.Fail(fmt::format("\"mouseAxis\" must be one of {}", EnumChoices<MouseAxis>()));
    } else if (field == "gamepad") {
      if (!pad) return r.Fail("\"gamepad\" goes with \"gamepadAxis\"");
      // 1.0 is refused too: nlohmann::json stores it as a float, not an integer.
      if (!value.is_number_integer() || !JsonInt(value, -1, kMaxGamepads - 1, axis.gamepad))
        return r.Fail(fmt::format("\"gamepad\" must be -1 (any) or a slot 0..{}", kMaxGamepads - 1));
    } else if (field == "gravity") {
      ok = r.Number(value, field, axis.gravity, 1e6f);
    } else if (field == "sensitivity") {
      ok = r.Number(value, field, axis.sensitivity, 1e6f);
    } else if (field == "dead") {
      // Stays below 1 because the travel beyond the dead zone is rescaled to 0..1, and a zone of 1
      // would leave none.
      ok = r.Number(value, field, axis.dead, 0.99f);
    } else if (field == "snap") {
      ok = r.Flag(value, field, axis.snap);
    } else if (field == "invert") {
      ok = r.Flag(value, field, axis.invert);
    } else {
      return r.Fail(fmt::format("unknown field \"{}\"", field));
    }
    // Keys, Number or Flag has already filled the error.
    if (!ok) return false;
  }
  return true;
}

bool ReadButton(const Json& entry, size_t index, InputAxis& axis, std::string& error) {
  EntryReader r(fmt::format("buttons[{}]", index), error);
  if (!entry.is_object()) return r.Fail("must be an object");
  auto name = entry.find("name");
  if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    return r.Fail("needs a \"name\"");
  axis.name = name->get<std::string>();
  axis.button = true;
  // At 1000 units/s the value goes from 0 to 1 in 1 ms, well within a 60 Hz frame.
  axis.gravity = 1000;
  axis.sensitivity = 1000;
  r.SetWhere(fmt::format("buttons[{}] \"{}\"", index, axis.name));
  for (const auto& [field, value] : entry.items()) {
    if (field == "name") continue;
    if (field != "keys") return r.Fail(fmt::format("unknown field \"{}\"", field));
    if (!r.Keys(value, field, axis.positive)) return false;
  }
  // Catches both a missing "keys" field and an empty list.
  if (axis.positive.empty()) return r.Fail("needs a non-empty \"keys\" list");
  return true;
}

}  // namespace

// An absent list is fine, so {} gives an empty map. Axes come before buttons in the result
// whatever their order in the file, and entries that share a name stay separate bindings.
LoadResult<InputMap> InputMap::Parse(std::string_view text) {
  using Result = LoadResult<InputMap>;
  LoadResult<Json> parsed = ParseJsonText(text);
  if (!parsed) return Result::Fail(parsed.Error());
  const Json& root = parsed.Value();
  if (!root.is_object())
    return Result::Fail("the map must be a JSON object with \"axes\" and \"buttons\" lists");
  InputMap map;
  for (const auto& [field, value] : root.items()) {
    if (field != "axes" && field != "buttons")
      return Result::Fail(fmt::format("unknown field \"{}\" (the map has \"axes\" and \"buttons\")", field));
    // The loops below index both lists by number, which nlohmann::json answers with an exception
    // on a non-array.
    if (!value.is_array()) return Result::Fail(fmt::format("\"{}\" must be a list", field));
  }
  std::string error;
  if (auto axes = root.find("axes"); axes != root.end()) {
    for (size_t i = 0; i < axes->size(); ++i) {
      // A new InputAxis per entry, so one entry's keys and settings cannot leak into the next.
      InputAxis axis;
      if (!ReadAxis((*axes)[i], i, axis, error)) return Result::Fail(std::move(error));
      map.axes_.push_back(std::move(axis));
    }
  }
  if (auto buttons = root.find("buttons"); buttons != root.end()) {
    for (size_t i = 0; i < buttons->size(); ++i) {
      InputAxis axis;
      if (!ReadButton((*buttons)[i], i, axis, error)) return Result::Fail(std::move(error));
      map.axes_.push_back(std::move(axis));
    }
  }
  return Result::Ok(std::move(map));
}

InputMap InputMap::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::Error("Input map '{}': cannot open the file; using the built-in defaults", path);
    // This is a copy, so a caller that adds axes leaves the shared defaults alone.
    return Defaults();
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LoadResult<InputMap> map = Parse(text);
  if (!map) {
    log::Error("Input map '{}': {}; using the built-in defaults", path, map.Error());
    return Defaults();
  }
  return std::move(map.Value());
}

}  // namespace engine
