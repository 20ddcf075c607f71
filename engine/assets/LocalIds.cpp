/*
 * Binds the ids of one file to ObjectIds instead of pointers, so looking up a target destroyed
 * since then gives null.
 */
#include "engine/assets/LocalIds.h"

namespace engine {

bool LocalIds::KeyOf(const Json& id, std::string& key) {
  if (id.is_number_integer()) {
    // Keys are text, so the number 7 and the string "7" are the same id.
    key = std::to_string(id.get<int64_t>());
  } else if (id.is_number_unsigned()) {
    key = std::to_string(id.get<uint64_t>());
  } else if (id.is_string() && !id.get_ref<const std::string&>().empty()) {
    key = id.get<std::string>();
  } else {
    return false;
  }
  return true;
}

bool LocalIds::Add(std::string key, const Object& target) {
  return ids_.emplace(std::move(key), target.Id()).second;
}

Object* LocalIds::Find(std::string_view key) const {
  auto it = ids_.find(key);
  return it == ids_.end() ? nullptr : Object::Resolve(it->second);
}

}  // namespace engine
