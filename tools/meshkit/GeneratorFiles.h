#pragma once
// Reading parameter files and writing generated files, the same way in every generator.
#include <string>

#include "engine/assets/ContentJson.h"

namespace meshkit {

// A file holding JSON, or "<path>: cannot be read" or "<path>: malformed JSON at <where>".
engine::LoadResult<engine::Json> ReadJsonFile(const std::string& path);

// Writes `text` as the whole file, creating its folder. False with "<path>: cannot be written".
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace meshkit
