#pragma once
// JSON parsing that reports every error as "line L, column C: reason" instead of throwing, and
// refuses texts nested deeper than kMaxJsonDepth.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/LoadResult.h"

namespace engine {

// `firstLine` is the number of the text's first line in the file it comes from.
LoadResult<nlohmann::json> ParseJsonText(std::string_view text, size_t firstLine = 1);

}  // namespace engine
