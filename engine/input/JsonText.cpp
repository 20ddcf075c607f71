/*
 * Hands the text to the limited parser with comments switched off, then moves either the parsed
 * value or the error text into the result.
 */
#include "engine/input/JsonText.h"

#include "engine/core/JsonLimits.h"

namespace engine {

LoadResult<nlohmann::json> ParseJsonText(std::string_view text, size_t firstLine) {
  nlohmann::json out;
  std::string error;
  if (!ParseJsonLimited(text, out, error, /*comments=*/false, firstLine))
    return LoadResult<nlohmann::json>::Fail(std::move(error));
  return LoadResult<nlohmann::json>::Ok(std::move(out));
}

}  // namespace engine
