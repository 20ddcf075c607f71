/*
 * Parses JSON and turns the library's parse exception into a message placed in the caller's file.
 * On a syntax error `out` keeps its old value.
 */
#include "engine/input/JsonText.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, size_t firstLine) {
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts the characters read, the offending one included.
    const size_t at = e.byte > 0 ? std::min<size_t>(e.byte - 1, text.size()) : 0;
    // For "{\n x}" the parser stops at index 3; the newline at 1 makes lineStart 2, so x is in
    // column 2 of the second line.
    size_t line = firstLine, lineStart = 0;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    std::string_view reason = e.what();
    // Strips the library's own prefix and position, which ignore firstLine.
    if (const size_t bracket = reason.find("] "); bracket != std::string_view::npos)
      reason.remove_prefix(bracket + 2);
    if (const size_t colon = reason.find(": "); colon != std::string_view::npos)
      reason.remove_prefix(colon + 2);
    error = fmt::format("line {}, column {}: {}", line, at - lineStart + 1, reason);
    return false;
  }
}

}  // namespace engine
