#pragma once
// The named axes and buttons the game reads (assets/input.json). The file has two lists:
//   "axes":    {"name", then one source: "positive"/"negative" key lists, "gamepadAxis" (with an
//              optional "gamepad" slot) or "mouseAxis"; and the optional "gravity", "sensitivity",
//              "dead", "snap", "invert"}
//   "buttons": {"name", "keys": [...]}
// Key names are KeyCode names (keyboard, Mouse0..4, Gamepad buttons). Defaults per source:
// keys gravity 3, sensitivity 3; buttons react at once (1000/1000); gamepad dead 0.19,
// sensitivity 1; mouse sensitivity 0.1. Unknown fields are errors (a typo would otherwise go
// unnoticed). docs/input.md has the full table.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LoadResult.h"
#include "engine/input/InputAxis.h"

namespace engine {

class InputMap {
 public:
  // The map the game ships with; identical to assets/input.json.
  static const InputMap& Defaults();
  static std::string_view DefaultsText();

  // Reads a map from JSON text. On failure the error says where (line and column for syntax
  // errors, the entry for anything else).
  static LoadResult<InputMap> Parse(std::string_view text);
  // Reads the file at `path`. A missing or malformed file is logged as an error naming it, and the
  // built-in defaults are returned so the game stays playable.
  static InputMap Load(const std::string& path);

  const std::vector<InputAxis>& Axes() const { return axes_; }
  void Add(InputAxis axis) { axes_.push_back(std::move(axis)); }

  friend bool operator==(const InputMap&, const InputMap&) = default;

 private:
  std::vector<InputAxis> axes_;
};

}  // namespace engine
