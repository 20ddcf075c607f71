/*
 * Looks up typed values in a JSON object and checks them, returning the caller's fallback for a
 * missing or bad one, so a problem does not stop the reading. The getters share a record of
 * requested keys and one error text. Finish compares that record with the object's keys, so it
 * must come after the last getter call.
 */
#include "bikegen/ParamReader.h"

#include <fmt/format.h>

#include <cmath>

namespace bikegen {

// Only a reference to the JSON is held, so the document must outlive the reader.
ParamReader::ParamReader(const engine::Json& json, std::string source)
    : json_(json), source_(std::move(source)) {
  if (!json_.is_object()) Fail("the file must hold one JSON object");
}

void ParamReader::Fail(const std::string& text) {
  if (error_.empty()) error_ = fmt::format("{}: {}", source_, text);
}

float ParamReader::Number(const std::string& key, float fallback, float min, float max) {
  read_.insert(key);
  if (!json_.is_object() || !json_.contains(key)) return fallback;
  const engine::Json& v = json_[key];
  if (!v.is_number()) {
    Fail(fmt::format("\"{}\" must be a number", key));
    return fallback;
  }
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < min || d > max) {
    Fail(fmt::format("\"{}\" is {} but must lie in [{}, {}]", key, d, min, max));
    return fallback;
  }
  return static_cast<float>(d);
}

int ParamReader::Count(const std::string& key, int fallback, int min, int max) {
  read_.insert(key);
  if (!json_.is_object() || !json_.contains(key)) return fallback;
  const engine::Json& v = json_[key];
  // The range is tested as long long, before the cast to int: with a maximum of 20, 4294967301 is
  // refused here, where a 32-bit int could wrap it to 5.
  if (!v.is_number_integer() || v.get<long long>() < min || v.get<long long>() > max) {
    Fail(fmt::format("\"{}\" must be a whole number in [{}, {}]", key, min, max));
    return fallback;
  }
  return static_cast<int>(v.get<long long>());
}

engine::Color ParamReader::Colour(const std::string& key, const engine::Color& fallback, float max) {
  read_.insert(key);
  if (!json_.is_object() || !json_.contains(key)) return fallback;
  const engine::Json& v = json_[key];
  bool ok = v.is_array() && v.size() == 3;
  float c[3] = {0, 0, 0};
  // A wrong shape leaves `ok` false, so v[i] is not touched; one bad entry discards the whole
  // colour.
  for (size_t i = 0; ok && i < 3; ++i) {
    ok = v[i].is_number() && v[i].get<double>() >= 0 && v[i].get<double>() <= max;
    if (ok) c[i] = v[i].get<float>();
  }
  if (!ok) {
    Fail(fmt::format("\"{}\" must be [r, g, b] with each in [0, {}]", key, max));
    return fallback;
  }
  return {c[0], c[1], c[2], 1};
}

std::string ParamReader::Text(const std::string& key, const std::string& fallback) {
  read_.insert(key);
  if (!json_.is_object() || !json_.contains(key)) return fallback;
  const engine::Json& v = json_[key];
  if (!v.is_string() || v.get<std::string>().empty()) {
    Fail(fmt::format("\"{}\" must be a non-empty text", key));
    return fallback;
  }
  return v.get<std::string>();
}

bool ParamReader::Finish(std::string& error) {
  // A root that is not an object already failed in the constructor.
  if (json_.is_object())
    for (auto it = json_.begin(); it != json_.end(); ++it)
      if (!read_.count(it.key())) Fail(fmt::format("unknown key \"{}\"", it.key()));
  error = error_;
  return error_.empty();
}

}  // namespace bikegen
