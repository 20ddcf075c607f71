#pragma once
// JSON parsing that reports every error as "line L, column C: reason" instead of throwing, and
// refuses texts nested deeper than kMaxJsonDepth.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// `firstLine` is the number of the text's first line in the file it comes from.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, size_t firstLine = 1);

}  // namespace engine
