// The preference file as the store reads it at start-up, through a file system in memory (a damaged
// file is moved aside there), then saved again.
#include <map>

#include "engine/core/FileSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Keeps whole files as strings keyed by path, so each input starts from an empty disk and leaves
// nothing behind. Writes always succeed; reading or renaming an absent path fails with an error
// text.
class MemoryFileSystem final : public engine::FileSystem {
 public:
  bool WriteFile(const std::string& path, std::string_view bytes, std::string&) override {
    files[path] = std::string(bytes);
    return true;
  }
  bool ReadFile(const std::string& path, std::string& bytes, std::string& error) override {
    auto it = files.find(path);
    if (it == files.end()) {
      error = "no such file";
      return false;
    }
    bytes = it->second;
    return true;
  }
  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    auto it = files.find(from);
    if (it == files.end()) {
      error = "no such file";
      return false;
    }
    // Replaces whatever the target held. Inserting into a std::map leaves the iterator valid, so
    // the erase below still finds the source.
    files[to] = std::move(it->second);
    files.erase(from);
    return true;
  }
  bool Exists(const std::string& path) override { return files.count(path) != 0; }
  bool Remove(const std::string& path, std::string&) override {
    files.erase(path);
    return true;
  }

  std::map<std::string, std::string> files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LogCapture log;
  // Declared before the store, so it is destroyed after it.
  MemoryFileSystem fs;
  fs.files["prefs.json"] = std::string(fuzz::Text(data, size));
  engine::PreferenceStore store("prefs.json", fs);
  // Gives the flush a changed value whatever the input held.
  store.SetInt("fuzz", 1);
  store.Flush();
  return 0;
}
