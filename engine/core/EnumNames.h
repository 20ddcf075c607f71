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

}  // namespace engine
