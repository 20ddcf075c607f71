#pragma once
// The JSON flavour of content files: key order kept as written, comments allowed, floats written
// with the fewest digits that read back to the same float, non-finite numbers as strings.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/LoadResult.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Parses `text`; on failure the error says where ("line 3, column 14: ..."). Texts nested deeper
// than kMaxJsonDepth are refused.
LoadResult<Json> ParseJson(std::string_view text);
// Two-space indented text with a final newline.
std::string DumpJson(const Json& json);

// A float as the shortest decimal that reads back to it; "Infinity", "-Infinity" or "NaN" otherwise.
Json FloatToJson(float value);
Json DoubleToJson(double value);
// Reads a number, or one of the non-finite strings above. False for anything else.
bool JsonToDouble(const Json& json, double& out);

}  // namespace engine
