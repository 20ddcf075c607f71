/*
 * Keeps typed settings in a sorted in-memory map and saves them as one checksummed JSON file. The
 * constructor loads the file; setters and deletes change only the map and raise dirty_; Update
 * flushes once enough time has passed, and the destructor flushes what is left. Serialize and
 * Parse both take the checksum over the dump of EntriesToJson, so that function must give the same
 * text for the same entries. A file that cannot be loaded is renamed out of the way and the store
 * starts empty.
 */
#include "engine/platform/PreferenceStore.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
PreferenceStore* g_currentStore = nullptr;
}  // namespace

PreferenceStore* PreferenceStore::Current() { return g_currentStore; }
void PreferenceStore::SetCurrent(PreferenceStore* store) { g_currentStore = store; }
namespace {

// Parse refuses any other number, so changing it sends existing files to a backup and starts
// players with defaults.
constexpr int kFormatVersion = 1;

// Floats stored as float, so the file shows the shortest text that reads back to the same float.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

// FNV-1a, 64 bits: enough to tell a damaged file from a good one (it is no defence against tampering).
std::string ChecksumHex(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    // The cast matters where char is signed: a byte such as 0xC3 would be sign-extended and flip
    // the upper bits of the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return fmt::format("{:016x}", hash);
}

// JSON text must be UTF-8; nlohmann would throw on anything else when writing.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t codePoint;
    // The top bits of the lead byte give the length, its low bits the start of the code point. For
    // 0xE2 0x82 0xAC that is length 3 and 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364,
    // which is U+20AC.
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a character.
      return false;
    }
    // The text ends inside a character; without this test the loop below would read past the end.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are overlong
    // The table is indexed by length. 0xC0 0x80 decodes to 0, below the 0x80 a two-byte form must
    // reach, so it is refused. Surrogate halves are no characters in UTF-8 either.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The entries as JSON; its compact dump is the canonical text the checksum covers. Keys come out in
// byte order because the store keeps them in a std::map.
template <typename EntryMap>
Json EntriesToJson(const EntryMap& entries) {
  Json json = Json::object();
  for (const auto& entry : entries) {
    // A named reference, not a structured binding: Clang 14 cannot capture those.
    const auto& key = entry.first;
    std::visit(
        [&json, &key](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Each value is wrapped in an object whose single key names its type, so Parse can
          // restore the same alternative of the variant.
          if constexpr (std::is_same_v<T, std::int32_t>) {
            json[key] = Json{{"int", v}};
          } else if constexpr (std::is_same_v<T, float>) {
            json[key] = Json{{"float", v}};
          } else {
            json[key] = Json{{"string", v}};
          }
        },
        entry.second);
  }
  return json;
}

// Compares bits, not numbers: 0.0 and -0.0 are equal under ==, and a change from one to the other
// would not be saved.
bool SameValue(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool SameValue(std::int32_t a, std::int32_t b) { return a == b; }

// A variable set to an empty string counts as unset.
const char* EnvOrNull(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path, FileSystem& fileSystem)
    : path_(std::move(path)), fileSystem_(fileSystem) {
  Load();
}

PreferenceStore::~PreferenceStore() {
  // Another store installed since then stays current.
  if (g_currentStore == this) g_currentStore = nullptr;
  Flush();
}

std::string PreferenceStore::DefaultPath() {
  namespace fs = std::filesystem;
  fs::path folder;
  if (const char* dataDir = EnvOrNull("ZAVRIN_DATA_DIR")) {
    // Taken as the folder itself, without the subfolder that the other two variables get.
    folder = dataDir;
  } else if (const char* xdg = EnvOrNull("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    folder = fs::path(xdg) / "zavrin";  // a relative XDG_DATA_HOME is invalid and must be ignored
  } else if (const char* home = EnvOrNull("HOME")) {
    folder = fs::path(home) / ".local" / "share" / "zavrin";
  } else {
    folder = ".";
    log::ErrorText(
        "preferences: neither ZAVRIN_DATA_DIR, XDG_DATA_HOME nor HOME is set; using the working folder");
  }
  // An existing folder is no error here. A failure is only logged and the path still returned.
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) log::Error("preferences: cannot create folder '{}': {}", folder.string(), error.message());
  return (folder / "prefs.json").string();
}

// Nothing is converted: a key that holds a float or a string gives the default, just like a
// missing key. The other getters follow the same rule.
std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(defaultValue);
}

// Shared by the three setters. Writing an equal value returns before dirty_ is raised, so setting
// the same thing every frame causes no save. A value of another type replaces the old one together
// with its type.
template <typename T>
void PreferenceStore::Set(std::string_view key, T value) {
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Existing key: assign in place, so ints and floats never allocate.
    if constexpr (std::is_same_v<T, std::string_view>) {
      if (auto* current = std::get_if<std::string>(&it->second)) {
        if (*current == value) return;
        current->assign(value);
      } else {
        it->second.template emplace<std::string>(value);
      }
    } else {
      if (auto* current = std::get_if<T>(&it->second)) {
        if (SameValue(*current, value)) return;
        *current = value;
      } else {
        it->second.template emplace<T>(value);
      }
    }
    dirty_ = true;
    return;
  }
  // Only a new key needs the test; one already in the map passed it earlier or came out of a
  // parsed JSON file.
  if (!IsValidUtf8(key)) {
    log::ErrorText("preferences: ignored a key that is not valid UTF-8");
    return;
  }
  if constexpr (std::is_same_v<T, std::string_view>) {
    // The alternative is named because a string_view does not turn into a std::string implicitly.
    entries_.emplace(std::string(key), Value(std::in_place_type<std::string>, value));
  } else {
    entries_.emplace(std::string(key), Value(std::in_place_type<T>, value));
  }
  dirty_ = true;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // A refused value leaves whatever the key held before, and dirty_ as it was.
  if (!std::isfinite(value)) {
    log::Error("preferences: ignored a non-finite value for '{}' (JSON cannot hold it)", key);
    return;
  }
  Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(value)) {
    log::Error("preferences: ignored a value for '{}' that is not valid UTF-8", key);
    return;
  }
  Set(key, value);
}

bool PreferenceStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  // Nothing changes, so no save is due.
  if (it == entries_.end()) return;
  entries_.erase(it);
  dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (entries_.empty()) return;
  entries_.clear();
  dirty_ = true;
}

void PreferenceStore::Update(double realTimeSeconds) {
  // Flush takes no time argument; it uses this value as the start of the next interval.
  lastUpdateTime_ = realTimeSeconds;
  // Without this, a last flush at 500 and a clock starting again at 0 would hold back saving until
  // the clock had passed 500 again.
  if (realTimeSeconds < lastFlushTime_) lastFlushTime_ = realTimeSeconds;  // clock restarted
  // The interval counts from the last flush attempt, not from the change. A change after a long
  // quiet time is saved at the next Update, while a burst of changes shares one write per
  // interval.
  if (dirty_ && realTimeSeconds - lastFlushTime_ >= kFlushIntervalSeconds) Flush();
}

// Returns true when nothing is left unsaved. On failure dirty_ stays raised, so a later Update
// tries again.
bool PreferenceStore::Flush() {
  if (!dirty_) return true;
  // A failed attempt also restarts the interval, so a full disk is retried twice a second, not every
  // frame.
  lastFlushTime_ = lastUpdateTime_;

  std::string text;
  std::string error;
  if (!Serialize(entries_, text, error)) {
    log::Error("preferences: cannot save '{}': {}", path_, error);
    return false;
  }
  // The old file stays untouched until the complete new one is on disk; rename then swaps them
  // atomically.
  const std::string temporary = path_ + ".tmp";
  // Rename runs only if the write succeeded, and `error` holds the message of whichever step
  // failed.
  if (!fileSystem_.WriteFile(temporary, text, error) || !fileSystem_.Rename(temporary, path_, error)) {
    log::Error("preferences: cannot save '{}': {}", path_, error);
    // An error from this removal can be dropped, as Load clears a leftover temporary at the next
    // start.
    std::string ignored;
    fileSystem_.Remove(temporary, ignored);
    return false;
  }
  dirty_ = false;
  return true;
}

void PreferenceStore::Load() {
  std::string error;
  // A leftover from a save that was cut short; the file it was meant to replace is still whole.
  const std::string temporary = path_ + ".tmp";
  if (fileSystem_.Exists(temporary)) {
    if (fileSystem_.Remove(temporary, error)) {
      log::Info("preferences: removed the unfinished save '{}'", temporary);
    } else {
      log::Error("preferences: {}", error);
    }
  }

  if (!fileSystem_.Exists(path_)) return;  // first run
  std::string bytes;
  if (!fileSystem_.ReadFile(path_, bytes, error)) {
    MoveAside(fmt::format("cannot be read ({})", error));
    return;
  }
  LoadResult<Entries> loaded = Parse(bytes);
  if (!loaded) {
    MoveAside(loaded.Error());
    return;
  }
  // Reached only after the whole file was accepted, so a damaged file never leaves part of its
  // entries behind.
  entries_ = std::move(loaded.Value());
}

void PreferenceStore::MoveAside(const std::string& reason) {
  // Never overwrite an older backup: it may hold the only copy of somebody's progress.
  constexpr int kMaxBackups = 1000;
  std::string backup;
  // Takes the first free number: with corrupt-1 and corrupt-2 present, the file becomes corrupt-3.
  for (int n = 1; n <= kMaxBackups; ++n) {
    std::string candidate = fmt::format("{}.corrupt-{}", path_, n);
    if (!fileSystem_.Exists(candidate)) {
      backup = std::move(candidate);
      break;
    }
  }
  std::string error;
  if (backup.empty()) {
    error = fmt::format("{} backups exist already", kMaxBackups);
  } else if (fileSystem_.Rename(path_, backup, error)) {
    log::Error("preferences: '{}' {}; kept it as '{}' and started with defaults", path_, reason, backup);
    return;
  }
  log::Error("preferences: '{}' {}; could not keep a backup ({}); started with defaults", path_, reason,
             error);
}

// All or nothing: the first bad entry fails the whole file. The reasons are worded to follow the
// file's path in the log lines of MoveAside.
LoadResult<PreferenceStore::Entries> PreferenceStore::Parse(std::string_view bytes) {
  using Result = LoadResult<Entries>;
  Entries entries;
  try {
    Json document;
    if (std::string syntax; !ParseJsonLimited(bytes, document, syntax, /*comments=*/false))
      return Result::Fail(fmt::format("is not valid JSON ({})", syntax));
    if (!document.is_object()) return Result::Fail("is not a JSON object");
    const auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer() ||
        format->get<std::int64_t>() != kFormatVersion)
      return Result::Fail(fmt::format("has unsupported format version {} (expected {})",
                                      format == document.end() ? "<none>" : JsonExcerpt(*format),
                                      kFormatVersion));
    const auto checksum = document.find("checksum");
    const auto items = document.find("entries");
    if (checksum == document.end() || !checksum->is_string() || items == document.end() ||
        !items->is_object())
      return Result::Fail("lacks a string \"checksum\" or an object \"entries\"");
    for (const auto& [key, item] : items->items()) {
      // Exactly one member is required, because only the first is read below.
      if (!item.is_object() || item.size() != 1)
        return Result::Fail(fmt::format("has a malformed entry '{}'", ShortText(key)));
      const auto only = item.begin();
      const std::string& type = only.key();
      const Json& value = only.value();
      bool inserted = false;
      if (type == "int" && value.is_number_integer()) {
        // The range is checked in 64 bits, before narrowing. The parser stores non-negative
        // integers as unsigned and negative ones as signed, hence two tests: 2147483647 passes,
        // 2147483648 fails, -2147483648 passes.
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                              : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                    value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (fits) inserted = entries.emplace(key, Value(value.get<std::int32_t>())).second;
      } else if (type == "float" && value.is_number_float() && std::isfinite(value.get<float>())) {
        // A whole float still reads back as a float, since the library writes 3 as 3.0; a bare 3
        // under this tag is refused.
        inserted = entries.emplace(key, Value(value.get<float>())).second;
      } else if (type == "string" && value.is_string()) {
        inserted = entries.emplace(key, Value(value.get<std::string>())).second;
      }
      // Still false for an unknown type name, a value that does not match its type, an integer out
      // of range or a key already taken.
      if (!inserted) return Result::Fail(fmt::format("has a malformed entry '{}'", ShortText(key)));
    }
    // Computed from the parsed entries, not from the bytes read, so indentation and the order of
    // keys in the file do not matter.
    const std::string expected = ChecksumHex(EntriesToJson(entries).dump());
    if (checksum->get<std::string>() != expected)
      return Result::Fail(
          fmt::format("fails its checksum (stored {}, computed {})", JsonExcerpt(*checksum), expected));
    return Result::Ok(std::move(entries));
  } catch (const std::exception& e) {
    return Result::Fail(fmt::format("cannot be read ({})", ShortText(e.what(), 200)));
  }
}

// Fills `text` on success and `reason` on failure; the caller must not use `text` after a false.
bool PreferenceStore::Serialize(const Entries& entries, std::string& text, std::string& reason) {
  try {
    Json items = EntriesToJson(entries);
    // Must come before `items` is moved into the document below. It covers the compact dump, the
    // form Parse rebuilds, while the file itself is indented.
    const std::string checksum = ChecksumHex(items.dump());
    Json document = Json::object();
    document["format"] = kFormatVersion;
    document["checksum"] = checksum;
    document["entries"] = std::move(items);
    text = document.dump(2);
    text += '\n';
    return true;
  } catch (const std::exception& e) {  // keys and strings are checked on the way in; this is a backstop
    reason = e.what();
    return false;
  }
}

}  // namespace engine
