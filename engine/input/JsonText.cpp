#include "engine/input/JsonText.h"

#include "engine/core/JsonLimits.h"

namespace engine {

bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error, size_t firstLine) {
  return ParseJsonLimited(text, out, error, /*comments=*/false, firstLine);
}

}  // namespace engine
