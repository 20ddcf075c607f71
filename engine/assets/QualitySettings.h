#pragma once
// The graphics quality levels and the current one. Levels come from assets/settings/quality.json;
// without a readable file a built-in Low/Medium/High set is used (the reason is logged). Renderers
// compare Version() to notice a change of level or of the list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/QualityLevel.h"

namespace engine {

class QualitySettings {
 public:
  // Reads the levels from a JSON file; on failure (false, reason in `error`) nothing changes.
  static bool Load(const std::string& path, std::string& error);
  // Parses the JSON text of a quality file.
  static bool LoadFromText(std::string_view json, std::string& error);
  // The file in the default assets folder, or the built-in set when it cannot be read.
  static void LoadDefault();
  static void UseBuiltIn();

  static int LevelCount();
  static const QualityLevel& Level(int index);
  static const QualityLevel& Current();
  static int CurrentIndex();
  static const std::string& CurrentName() { return Current().name; }
  // Out-of-range indices and unknown names are refused (false, logged).
  static bool SetLevel(int index);
  static bool SetLevel(std::string_view name);
  static int IndexOf(std::string_view name);  // -1 when absent

  static uint64_t Version();

  // Whether files start at their "defaultMobile" level; the application says (a phone, --mobile).
  static void SetMobile(bool mobile);
};

}  // namespace engine
