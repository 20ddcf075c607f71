#include "engine/input/JsonText.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

LoadResult<nlohmann::json> ParseJsonText(std::string_view text, size_t firstLine) {
  using Result = LoadResult<nlohmann::json>;
  try {
    return Result::Ok(nlohmann::json::parse(text.begin(), text.end()));
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts the characters read, the offending one included.
    const size_t at = e.byte > 0 ? std::min<size_t>(e.byte - 1, text.size()) : 0;
    size_t line = firstLine, lineStart = 0;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    }
    std::string_view reason = e.what();
    if (const size_t bracket = reason.find("] "); bracket != std::string_view::npos)
      reason.remove_prefix(bracket + 2);
    if (const size_t colon = reason.find(": "); colon != std::string_view::npos)
      reason.remove_prefix(colon + 2);
    return Result::Fail(fmt::format("line {}, column {}: {}", line, at - lineStart + 1, reason));
  }
}

}  // namespace engine
