/*
 * Converts between key codes and their names through one table, which a compile-time check keeps
 * in enumeration order so that a code can serve as its index.
 */
#include "engine/input/KeyCode.h"

namespace engine {

namespace {
constexpr bool NamesInOrder() {
  for (size_t i = 0; i < std::size(EnumNames<KeyCode>::kNames); ++i)
    if (static_cast<size_t>(EnumNames<KeyCode>::kNames[i].value) != i) return false;
  return std::size(EnumNames<KeyCode>::kNames) == static_cast<size_t>(kKeyCodeCount);
}
static_assert(NamesInOrder(), "every key has a name, in the order of the enumeration");
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  // Values outside the table read as "None".
  const auto index = static_cast<size_t>(key);
  return index < std::size(EnumNames<KeyCode>::kNames) ? EnumNames<KeyCode>::kNames[index].name : "None";
}

// Needs an exact match, case included; otherwise `key` is left untouched.
bool KeyCodeFromName(std::string_view name, KeyCode& key) {
  for (const auto& entry : EnumNames<KeyCode>::kNames) {
    if (name == entry.name) {
      key = entry.value;
      return true;
    }
  }
  return false;
}

}  // namespace engine
