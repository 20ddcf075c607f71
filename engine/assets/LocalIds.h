#pragma once
// The objects and components a content file names with "id", so its references ({"ref": id}) find
// them. An id is a number or a string, unique in its file.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/assets/ContentJson.h"
#include "engine/core/Object.h"
#include "engine/core/StringHash.h"

namespace engine {

class LocalIds {
 public:
  // The map key of an "id" or "ref" value; false when it is neither a number nor a string.
  static bool KeyOf(const Json& id, std::string& key);

  // False (nothing changes) when the id is taken.
  bool Add(std::string key, const Object& target);
  // The live object of that id, or null.
  Object* Find(std::string_view key) const;
  size_t Size() const { return ids_.size(); }

 private:
  std::unordered_map<std::string, ObjectId, StringHash, std::equal_to<>> ids_;
};

}  // namespace engine
