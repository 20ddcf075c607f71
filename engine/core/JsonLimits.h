#pragma once
// JSON from outside the game (mods, damaged saves, broken downloads) read defensively: a nesting limit
// checked before the library parses (its printer and our readers recurse), every error of the library
// caught and placed as "line L, column C: reason", bad values quoted as short excerpts, and integer
// fields read only from whole numbers in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Arrays and objects inside each other. The game's own files nest ten deep; a scene with children
// 60 levels down still fits.
inline constexpr int kMaxJsonDepth = 128;

// The offset of the first bracket that opens level `limit + 1`, or npos. Strings and (with
// `comments`) comments are skipped; a malformed text is left to the parser.
size_t FindJsonTooDeep(std::string_view text, int limit, bool comments);
// "line L, column C" of byte `offset` (lines counted from `firstLine`).
std::string JsonTextPlace(std::string_view text, size_t offset, size_t firstLine = 1);
// The library's message without its id prefix and cut to a readable length.
std::string JsonLibraryReason(std::string_view what);
// A text cut to at most `maxBytes` on a character boundary, with "..." when cut.
std::string ShortText(std::string_view text, size_t maxBytes = 60);

namespace json_detail {
// The library's DOM builder, except that an error (numbers too large for a double too) keeps the
// place it happened instead of throwing without one.
template <typename BasicJson>
struct Builder : nlohmann::detail::json_sax_dom_parser<BasicJson> {
  using nlohmann::detail::json_sax_dom_parser<BasicJson>::json_sax_dom_parser;
  size_t at = 0;
  std::string token;
  std::string reason;
  bool outOfRange = false;
  template <typename Exception>
  bool parse_error(size_t position, const std::string& lastToken, const Exception& e) {
    at = position;
    token = lastToken;
    reason = JsonLibraryReason(e.what());
    outOfRange = std::is_same_v<Exception, nlohmann::detail::out_of_range>;
    return false;
  }
};
}  // namespace json_detail

// Parses `text` into `out` (null on failure). `error` says where and why: "line 3, column 14: ...".
template <typename BasicJson>
bool ParseJsonLimited(std::string_view text, BasicJson& out, std::string& error, bool comments,
                      size_t firstLine = 1) {
  out = nullptr;
  if (const size_t deep = FindJsonTooDeep(text, kMaxJsonDepth, comments); deep != std::string_view::npos) {
    error = JsonTextPlace(text, deep, firstLine) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
            " levels of lists and objects";
    return false;
  }
  try {
    BasicJson parsed;
    json_detail::Builder<BasicJson> builder(parsed, false);
    if (BasicJson::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true,
                             comments)) {
      out = std::move(parsed);
      return true;
    }
    // `at` counts the bytes read, the offending one included. A number out of range is placed at
    // its first digit rather than at the byte read after it.
    size_t offset = builder.at > 0 ? std::min(builder.at - 1, text.size()) : 0;
    if (const size_t start = text.rfind(builder.token, offset);
        builder.outOfRange && !builder.token.empty() && start != std::string_view::npos)
      offset = start;
    error = JsonTextPlace(text, offset, firstLine) + ": " + builder.reason;
  } catch (const std::exception& e) {  // out of memory, or anything else the library throws
    error = "cannot be read: " + JsonLibraryReason(e.what());
  }
  out = nullptr;
  return false;
}

namespace json_detail {
template <typename BasicJson>
std::string Scalar(const BasicJson& j) {
  return j.dump(-1, ' ', false, BasicJson::error_handler_t::replace);
}
// Writes what dump() writes until `limit` bytes are passed; false once they are.
template <typename BasicJson>
bool Write(const BasicJson& j, std::string& out, size_t limit) {
  if (j.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= limit; ++it) {
      if (!first) out += ',';
      first = false;
      out += ShortText(Scalar(BasicJson(it.key())), limit + 1);
      out += ':';
      if (!Write(it.value(), out, limit)) return false;
    }
    out += '}';
  } else if (j.is_array()) {
    out += '[';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && out.size() <= limit; ++it) {
      if (!first) out += ',';
      first = false;
      if (!Write(*it, out, limit)) return false;
    }
    out += ']';
  } else {
    out += ShortText(Scalar(j), limit + 1);
  }
  return out.size() <= limit;
}
}  // namespace json_detail

// The value as dump() writes it when that is short; otherwise its first `maxBytes` and "...". Never
// goes deeper than `maxBytes` levels, so a value nested a hundred thousand deep is quoted safely.
template <typename BasicJson>
std::string JsonExcerpt(const BasicJson& value, size_t maxBytes = 60) {
  std::string out;
  if (json_detail::Write(value, out, maxBytes)) return out;
  return ShortText(out, maxBytes);
}

// A whole number in [lo, hi]: integers, or floats without a fraction. Everything else is refused.
template <typename BasicJson>
bool JsonInteger(const BasicJson& value, int64_t lo, int64_t hi, int64_t& out) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.template get<uint64_t>();
    if (hi < 0 || u > static_cast<uint64_t>(hi) || static_cast<int64_t>(u) < lo) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    const int64_t i = value.template get<int64_t>();
    if (i < lo || i > hi) return false;
    out = i;
    return true;
  }
  if (value.is_number_float()) {
    const double d = static_cast<double>(value.template get<typename BasicJson::number_float_t>());
    // 9e18 keeps the conversion below defined whatever the bounds.
    if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 9.0e18) return false;
    const auto i = static_cast<int64_t>(d);
    if (i < lo || i > hi) return false;
    out = i;
    return true;
  }
  return false;
}

// The same for an int field.
template <typename BasicJson>
bool JsonInt(const BasicJson& value, int lo, int hi, int& out) {
  int64_t v = 0;
  if (!JsonInteger(value, lo, hi, v)) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace engine
