#pragma once
// Reads a parameter file's values with their allowed ranges. The first problem found is kept with
// the key it concerns; keys nobody asked for are reported too, so a misspelt size does not pass
// silently as its default.
#include <set>
#include <string>

#include "engine/assets/ContentJson.h"
#include "engine/core/Color.h"

namespace bikegen {

class ParamReader {
 public:
  ParamReader(const engine::Json& json, std::string source);

  // A number in [min, max]; `fallback` when the key is missing.
  float Number(const std::string& key, float fallback, float min, float max);
  int Count(const std::string& key, int fallback, int min, int max);
  // [r, g, b] with each in [0, 1] (emission colours may go up to `max`).
  engine::Color Colour(const std::string& key, const engine::Color& fallback, float max = 1.0f);
  std::string Text(const std::string& key, const std::string& fallback);

  // True when every value was good and every key was read; `error` names the first problem.
  bool Finish(std::string& error);

 private:
  void Fail(const std::string& text);

  const engine::Json& json_;
  std::string source_;
  std::set<std::string> read_;
  std::string error_;
};

}  // namespace bikegen
