#pragma once
// The tag list, from assets/settings/tags.json. Content files may only use tags it holds.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TagTable {
 public:
  // "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController".
  TagTable();

  // The project's list. On first use it reads settings/tags.json from AssetPaths::DefaultRoot() when
  // the file exists.
  static TagTable& Global();

  bool Contains(std::string_view tag) const;
  void Add(std::string tag);
  const std::vector<std::string>& Tags() const { return tags_; }
  void ResetToDefaults();

  // `{"tags": ["Untagged", ...]}`; the built-in tags are always kept. On a problem the error is
  // logged (with `file`) and the list is left as it was.
  bool LoadText(std::string_view text, std::string_view file);
  bool LoadFile(const std::string& file);

 private:
  std::vector<std::string> tags_;
};

}  // namespace engine
