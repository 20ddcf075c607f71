/*
 * Keeps an ordered list of distinct tag names that starts from the built-in ones and can be
 * replaced from JSON. LoadFile only reads the text; LoadText checks it and swaps the list in once
 * every entry has passed.
 */
#include "engine/assets/TagTable.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/ContentJson.h"
#include "engine/core/Log.h"

namespace engine {

TagTable::TagTable() { ResetToDefaults(); }

TagTable& TagTable::Global() {
  // Runs once, on the first call. A missing file is not an error: the defaults stay and nothing is
  // logged.
  static TagTable table = [] {
    TagTable t;
    const std::string file = AssetPaths::DefaultRoot() + "/settings/tags.json";
    if (std::ifstream(file).good()) t.LoadFile(file);
    return t;
  }();
  return table;
}

void TagTable::ResetToDefaults() {
  tags_ = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
}

bool TagTable::Contains(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// Empty and repeated names are ignored silently, so a file may list built-in tags again.
void TagTable::Add(std::string tag) {
  if (tag.empty() || Contains(tag)) return;
  tags_.push_back(std::move(tag));
}

bool TagTable::LoadText(std::string_view text, std::string_view file) {
  LoadResult<Json> parsed = ParseJson(text);
  if (!parsed) {
    log::Error("{}: malformed JSON at {}", file, parsed.Error());
    return false;
  }
  Json& json = parsed.Value();
  if (!json.is_object() || !json.contains("tags") || !json["tags"].is_array()) {
    log::Error("{}: expected {{\"tags\": [names]}}", file);
    return false;
  }
  // Starts with the built-in tags from the constructor, so tags added earlier are dropped on
  // success, and a bad entry leaves tags_ untouched.
  TagTable loaded;
  size_t i = 0;
  for (const Json& t : json["tags"]) {
    if (!t.is_string() || t.get_ref<const std::string&>().empty()) {
      log::Error("{}: tags[{}]: expected a tag name", file, i);
      return false;
    }
    loaded.Add(t.get<std::string>());
    ++i;
  }
  tags_ = std::move(loaded.tags_);
  return true;
}

bool TagTable::LoadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::Error("{}: cannot be read", file);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), file);
}

}  // namespace engine
