#pragma once
// Names of an enumeration's values, so content files can write them by name. Specialise right after
// the enumeration, before any type uses it as a field:
//
//   template <>
//   struct engine::EnumNames<DriveType> {
//     static constexpr engine::EnumEntry<DriveType> kNames[] = {
//         {DriveType::Front, "Front"}, {DriveType::Rear, "Rear"}, {DriveType::All, "All"}};
//   };
//
// Without names an enumeration is read and written as its number.
#include <string_view>

namespace engine {

template <typename E>
struct EnumEntry {
  E value;
  const char* name;
};

template <typename E>
struct EnumNames {};

template <typename E>
concept NamedEnum = requires {
  EnumNames<E>::kNames[0].name;
};

// The value of a name, or false when the enumeration has no such name.
template <NamedEnum E>
bool EnumFromName(std::string_view name, E& out) {
  for (const auto& entry : EnumNames<E>::kNames) {
    if (name == entry.name) {
      out = entry.value;
      return true;
    }
  }
  return false;
}

// The name of a value, or `fallback` for a value without one.
template <NamedEnum E>
const char* EnumToName(E value, const char* fallback = "") {
  for (const auto& entry : EnumNames<E>::kNames)
    if (entry.value == value) return entry.name;
  return fallback;
}

}  // namespace engine
