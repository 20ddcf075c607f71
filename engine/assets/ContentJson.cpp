#include "engine/assets/ContentJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/JsonLimits.h"

namespace engine {

LoadResult<Json> ParseJson(std::string_view text) {
  Json out;
  std::string error;
  if (!ParseJsonLimited(text, out, error, /*comments=*/true)) return LoadResult<Json>::Fail(std::move(error));
  return LoadResult<Json>::Ok(std::move(out));
}

namespace {

bool IsScalar(const Json& j) { return !j.is_object() && !j.is_array(); }

std::string Scalar(const Json& j) {
  // Replace invalid UTF-8 instead of throwing: a name from code may hold any bytes.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The one-line form of a small value, or false when it is too large for one line.
bool Inline(const Json& j, std::string& out, size_t limit) {
  if (IsScalar(j)) {
    out += Scalar(j);
  } else if (j.is_array()) {
    out += '[';
    for (size_t i = 0; i < j.size(); ++i) {
      if (i) out += ", ";
      if (!Inline(j[i], out, limit)) return false;
    }
    out += ']';
  } else {
    out += '{';
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      if (i) out += ", ";
      out += Scalar(Json(it.key()));
      out += ": ";
      if (!Inline(it.value(), out, limit)) return false;
    }
    out += '}';
  }
  return out.size() <= limit;
}

// Lists of plain values (vectors, colours, masks) stay on one line; everything else is indented.
void Dump(const Json& j, int depth, std::string& out) {
  auto indent = [&out](int d) { out.append(static_cast<size_t>(2 * d), ' '); };
  if (IsScalar(j)) {
    out += Scalar(j);
    return;
  }
  // Lists of plain values always fit one line; other small values when they are short.
  std::string line;
  const bool plainList = j.is_array() && std::all_of(j.begin(), j.end(), IsScalar);
  const size_t width = 100 > 2 * depth + 40 ? 100 - 2 * static_cast<size_t>(depth) : 40;
  if (Inline(j, line, plainList ? std::string::npos : width)) {
    out += line;
    return;
  }
  if (j.is_array()) {
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      indent(depth + 1);
      Dump(j[i], depth + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    indent(depth);
    out += ']';
    return;
  }
  out += "{\n";
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    indent(depth + 1);
    out += Scalar(Json(it.key()));
    out += ": ";
    Dump(it.value(), depth + 1, out);
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  indent(depth);
  out += '}';
}

}  // namespace

std::string DumpJson(const Json& json) {
  std::string out;
  Dump(json, 0, out);
  out += '\n';
  return out;
}

Json FloatToJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  // The double nearest the float's shortest decimal: the writer then prints those same digits.
  return std::strtod(buffer, nullptr);
}

Json DoubleToJson(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

bool JsonToDouble(const Json& json, double& out) {
  if (json.is_number()) {
    out = json.get<double>();
    return true;
  }
  if (json.is_string()) {
    const auto& s = json.get_ref<const std::string&>();
    if (s == "Infinity") {
      out = std::numeric_limits<double>::infinity();
    } else if (s == "-Infinity") {
      out = -std::numeric_limits<double>::infinity();
    } else if (s == "NaN") {
      out = std::numeric_limits<double>::quiet_NaN();
    } else {
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace engine
