#pragma once
// Persistent key-value preferences (settings, best scores, unlocks) saved atomically in one file.
//
// Not thread-safe: use it from the main thread only.
//
// Set* only changes memory and marks the store dirty; the file is written by Update() at most every
// 0.5 s of real time, by Flush() and by the destructor. Setting an existing key to an int or float
// neither allocates nor touches the disk, so it is cheap enough to call on every collision.
//
// Reading a key that is missing, or stored as another type, returns the given default.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/FileSystem.h"
#include "engine/core/LoadResult.h"

namespace engine {

class PreferenceStore {
 public:
  // Minimum real time between two writes driven by Update().
  static constexpr double kFlushIntervalSeconds = 0.5;

  // Loads `path` at once. A missing file gives an empty store; a damaged one is logged, moved aside
  // as `<path>.corrupt-N` and the store starts empty. `fileSystem` must outlive the store.
  explicit PreferenceStore(std::string path, FileSystem& fileSystem = FileSystem::Real());
  ~PreferenceStore();  // flushes
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // `$ZAVRIN_DATA_DIR/prefs.json`, else `$XDG_DATA_HOME/zavrin/prefs.json`, else
  // `$HOME/.local/share/zavrin/prefs.json`; creates the folder (failures are logged).
  static std::string DefaultPath();

  // The store the game's components use (the player's own); null until the app installs one.
  static PreferenceStore* Current();
  static void SetCurrent(PreferenceStore* store);

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  // Setting a key of another type replaces it. Keys and strings must be valid UTF-8 and floats
  // finite (the file is JSON); anything else is logged and ignored.
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Called every frame with real time since the application started.
  void Update(double realTimeSeconds);
  // Writes now if dirty. False when the save failed: the error is logged, the values stay in memory
  // and the store stays dirty so a later flush retries.
  bool Flush();

  bool IsDirty() const { return dirty_; }
  const std::string& Path() const { return path_; }

 private:
  using Value = std::variant<std::int32_t, float, std::string>;
  using Entries = std::map<std::string, Value, std::less<>>;

  template <typename T>
  void Set(std::string_view key, T value);
  void Load();
  void MoveAside(const std::string& reason);
  static LoadResult<Entries> Parse(std::string_view bytes);
  static bool Serialize(const Entries& entries, std::string& text, std::string& reason);

  std::string path_;
  FileSystem& fileSystem_;
  Entries entries_;
  bool dirty_ = false;
  double lastFlushTime_ = 0.0;
  double lastUpdateTime_ = 0.0;
};

}  // namespace engine
