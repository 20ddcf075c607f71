/*
 * Scans JSON text for excessive nesting without recursing, and turns offsets and library messages
 * into short, readable error texts. The offset from FindJsonTooDeep can go straight to
 * JsonTextPlace.
 */
#include "engine/core/JsonLimits.h"

#include <algorithm>

namespace engine {

size_t FindJsonTooDeep(std::string_view text, int limit, bool comments) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Brackets inside strings must not count; a backslash skips the next byte, so an escaped
      // quote does not end the string.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::string_view::npos;
      // Stops on the closing slash, which the loop's own increment then passes.
      i = end + 1;
    } else if (c == '[' || c == '{') {
      // With limit 2, "[[[" returns offset 2.
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

std::string JsonTextPlace(std::string_view text, size_t offset, size_t firstLine) {
  size_t line = firstLine, lineStart = 0;
  offset = std::min(offset, text.size());
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

std::string JsonLibraryReason(std::string_view what) {
  if (const size_t bracket = what.find("] "); what.starts_with("[json.exception.") && bracket != what.npos)
    what.remove_prefix(bracket + 2);
  // Parse errors repeat the place ("parse error at line 1, column 3: ..."); ours is worked out already.
  if (what.starts_with("parse error")) {
    if (const size_t colon = what.find(": "); colon != what.npos) what.remove_prefix(colon + 2);
  }
  return ShortText(what, 200);
}

std::string ShortText(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // The dots come on top of maxBytes. With maxBytes 2, "aé" (3 bytes) would be cut inside the é,
  // so the cut moves back to 1 and gives "a...".
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace engine
