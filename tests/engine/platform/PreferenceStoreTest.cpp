/*
 * Drives a preference store through real files in per-test temporary folders and checks both what
 * it returns and what lies on disk. A test typically fills a store inside a block, lets the
 * destructor save it, then opens a second store on the same path, so the values must have passed
 * through the file. FaultyFileSystem slips between store and disk to count writes and to break a
 * save part-way, while LogCapture counts the errors reported. Scope order matters throughout: the
 * file system outlives the store that uses it, and a capture has to exist before the store,
 * because loading happens in the constructor.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/PreferenceStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  // The name joins test name, process id and a counter, so parallel test processes and several
  // folders within one test do not collide.
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            fmt::format("zavrin-prefs-{}-{}-{}", test->name(), ::getpid(), counter_++);
    // A killed run may have left a folder under the same name, since process ids are reused. Its
    // files would make a test start from old preferences.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  // Shared by the instances in this process. Tests that loop over cases build one folder per case
  // under the same test name and process id, so the counter alone tells them apart.
  static inline int counter_ = 0;
  fs::path path_;
};

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same here.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Puts bytes on disk without going through a store, which is how damaged files are planted. The
// stream closes on return, so a store opened next sees the full content.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Forwards to the real file system, counts writes, and fails on demand. With `crashOnFault` every call
// after the fault fails too, as if the process had died there and left its files behind.
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Fault { None, FailWriteHalfway, FailRename };
  Fault fault = Fault::None;
  bool crashOnFault = false;
  int writes = 0;
  std::string lastWritePath;

  // Ends both the fault and the dead state but keeps the write count, so a test can go on counting
  // across the recovery.
  void Heal() {
    fault = Fault::None;
    crashed_ = false;
  }

  bool WriteFile(const std::string& path, std::string_view bytes, std::string& error) override {
    if (crashed_) return Dead(error);
    // Counts attempts, including those about to fail, but not calls made after a crash.
    ++writes;
    lastWritePath = path;
    if (fault == Fault::FailWriteHalfway) {
      std::string ignored;
      // Half the bytes really reach the disk, so a 100-byte save leaves a 50-byte file. The result
      // of this write is dropped because the fault is reported either way.
      Real().WriteFile(path, bytes.substr(0, bytes.size() / 2), ignored);
      // Set after the partial write. Without crashOnFault the flag stays false, and the store can
      // still call Remove to tidy up.
      crashed_ = crashOnFault;
      error = fmt::format("cannot write '{}': {}", path, std::strerror(ENOSPC));
      return false;
    }
    return Real().WriteFile(path, bytes, error);
  }
  bool ReadFile(const std::string& path, std::string& bytes, std::string& error) override {
    return crashed_ ? Dead(error) : Real().ReadFile(path, bytes, error);
  }
  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    if (crashed_) return Dead(error);
    if (fault == Fault::FailRename) {
      crashed_ = crashOnFault;
      error = fmt::format("cannot rename '{}': {}", from, std::strerror(EIO));
      return false;
    }
    return Real().Rename(from, to, error);
  }
  // Has no error to fill in, so it keeps answering from the real disk even after the crash.
  bool Exists(const std::string& path) override { return Real().Exists(path); }
  bool Remove(const std::string& path, std::string& error) override {
    return crashed_ ? Dead(error) : Real().Remove(path, error);
  }

 private:
  // Returns false so the overrides can fill the error and fail in a single expression.
  static bool Dead(std::string& error) {
    error = "process is gone";
    return false;
  }
  bool crashed_ = false;
};

// Writes a file with the given values through a real store.
void SaveCoinsAndName(const std::string& path, int coins, const std::string& name) {
  PreferenceStore store(path);
  store.SetInt("coins", coins);
  store.SetString("name", name);
  // A failed ASSERT leaves this helper only; the calling test carries on.
  ASSERT_TRUE(store.Flush());
}

TEST(PreferenceStoreTest, RoundTripsAllTypesThroughTheFile) {
  TempFolder folder;
  const std::string path = folder.File("prefs.json");
  // Mixes characters JSON must escape, a control byte and multi-byte UTF-8, so both escaping and
  // encoding are exercised.
  const std::string tricky = "quote\" backslash\\ newline\n tab\t bell\x07 Žavrin ščř 日本";
  {
    PreferenceStore store(path);
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("zero", 0);
    store.SetFloat("tenth", 0.1f);     // not exact in binary: the file must keep every bit
    store.SetFloat("tiny", 1.0e-40f);  // subnormal
    store.SetFloat("huge", -3.4028235e38f);
    store.SetFloat("negativeZero", -0.0f);
    store.SetString("empty", "");
    store.SetString("tricky", tricky);
    store.SetString("key with spaces ž", "x");
    store.SetString("retyped", "was a string");
    store.SetInt("retyped", 42);  // another type replaces the old value
    store.SetInt("deleted", 5);
    store.DeleteKey("deleted");
  }  // the destructor saves

  PreferenceStore loaded(path);
  EXPECT_EQ(loaded.GetInt("max"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so negating it would not give
  // an int expression.
  EXPECT_EQ(loaded.GetInt("min"), -2147483647 - 1);
  EXPECT_TRUE(loaded.HasKey("zero"));
  // The default 9 differs from the stored 0, so a lost key cannot pass for a saved zero.
  EXPECT_EQ(loaded.GetInt("zero", 9), 0);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.GetFloat("tenth")), std::bit_cast<std::uint32_t>(0.1f));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.GetFloat("tiny")), std::bit_cast<std::uint32_t>(1.0e-40f));
  EXPECT_EQ(loaded.GetFloat("huge"), -3.4028235e38f);
  // Compared as bits because -0.0f == 0.0f is true; only the sign bit, 0x80000000, shows that the
  // sign survived.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.GetFloat("negativeZero")), 0x80000000u);
  EXPECT_TRUE(loaded.HasKey("empty"));
  EXPECT_EQ(loaded.GetString("empty", "default"), "");
  EXPECT_EQ(loaded.GetString("tricky"), tricky);
  EXPECT_EQ(loaded.GetString("key with spaces ž"), "x");
  EXPECT_EQ(loaded.GetInt("retyped"), 42);
  EXPECT_FALSE(loaded.HasKey("deleted"));
  EXPECT_FALSE(loaded.IsDirty());

  // Reading a key as another type gives the default.
  EXPECT_EQ(loaded.GetString("retyped", "fallback"), "fallback");
  // Even int to float is not converted: the stored 2147483647 is ignored and 1.5 comes back.
  EXPECT_EQ(loaded.GetFloat("max", 1.5f), 1.5f);
  EXPECT_EQ(loaded.GetInt("tenth", -3), -3);
  EXPECT_EQ(loaded.GetInt("tricky"), 0);

  loaded.DeleteAll();
  ASSERT_TRUE(loaded.Flush());
  EXPECT_FALSE(PreferenceStore(path).HasKey("max"));
}

TEST(PreferenceStoreTest, WritesTheDocumentedFileLayout) {
  TempFolder folder;
  const std::string path = folder.File("prefs.json");
  {
    PreferenceStore store(path);
    store.SetInt("ž", 1);
  }
  const auto document = nlohmann::json::parse(ReadBytes(path));
  // This and the checksum below are fixed values, so a change to the layout, the canonical text or
  // the hash shows up here even if the store could still read its own files.
  EXPECT_EQ(document["format"], 1);
  // FNV-1a 64 of the canonical text {"ž":{"int":1}}, computed outside the game.
  EXPECT_EQ(document["checksum"], "3198d8f9c03b7b60");
  // The type name wraps each value, which lets a load tell an int from a float. Comparing parsed
  // JSON leaves whitespace out of it.
  EXPECT_EQ(document["entries"], nlohmann::json::parse(R"({"ž": {"int": 1}})"));
}

TEST(PreferenceStoreTest, MissingFileAndKeysGiveDefaultsSilently) {
  TempFolder folder;
  const std::string path = folder.File("prefs.json");
  LogCapture capture;
  PreferenceStore store(path);
  EXPECT_EQ(store.GetInt("absent"), 0);
  EXPECT_EQ(store.GetInt("absent", 7), 7);
  EXPECT_EQ(store.GetFloat("absent"), 0.0f);
  EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("absent"), "");
  EXPECT_EQ(store.GetString("absent", "dflt"), "dflt");
  EXPECT_FALSE(store.HasKey("absent"));
  // A clean store counts as successfully flushed, and the next check shows that no file was
  // created for it.
  EXPECT_TRUE(store.Flush());  // nothing to write
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(capture.Records().empty());
}

TEST(PreferenceStoreTest, RejectsValuesTheFileCannotHold) {
  TempFolder folder;
  const std::string path = folder.File("prefs.json");
  LogCapture capture;
  {
    PreferenceStore store(path);
    store.SetFloat("speed", 3.0f);
    store.SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("speed", std::numeric_limits<float>::infinity());
    store.SetString("name", "ok");
    // A refused value leaves the earlier one in place, so "ok" must survive. The space after \xff
    // also ends the hex escape; a following b would be read as another digit.
    store.SetString("name", "bad \xff byte");
    store.SetString("overlong \xc0\xaf slash", "x");
    store.SetInt("lone surrogate \xed\xa0\x80", 1);
    // Five refusals: NaN, infinity, the bad string value and the two bad keys. The two valid sets
    // log nothing.
    EXPECT_EQ(capture.ErrorCount(), 5);
  }
  PreferenceStore loaded(path);
  EXPECT_EQ(loaded.GetFloat("speed"), 3.0f);
  EXPECT_EQ(loaded.GetString("name"), "ok");
  EXPECT_FALSE(loaded.HasKey("overlong \xc0\xaf slash"));
  EXPECT_EQ(capture.ErrorCount(), 5);  // the save and load went through
}

TEST(PreferenceStoreTest, BatchesWritesByRealTime) {
  TempFolder folder;
  const std::string path = folder.File("prefs.json");
  // Declared outside the block so the write count can still be read after the store's destructor
  // has run.
  FaultyFileSystem files;
  {
    PreferenceStore store(path, files);
    // Update takes absolute seconds, not a step. The checks place the interval above 0.4 s, as a
    // change waits from 0.6 to 1.0, and at most about 0.5 s.
    store.Update(0.0);
    store.SetInt("score", 1);
    EXPECT_TRUE(store.IsDirty());
    store.Update(0.1);
    store.Update(0.4);
    EXPECT_EQ(files.writes, 0);
    store.Update(0.6);
    EXPECT_EQ(files.writes, 1);
    EXPECT_FALSE(store.IsDirty());

    // Many changes within one interval cost one write.
    for (int i = 0; i < 100; ++i) {
      // The last pass has i = 99, leaving score 101, speed 49.5 and "lap 99", which the checks
      // below rely on.
      store.SetInt("score", i + 2);
      store.SetFloat("speed", static_cast<float>(i) * 0.5f);
      store.SetString("last", fmt::format("lap {}", i));
    }
    store.Update(0.8);
    store.Update(1.0);
    EXPECT_EQ(files.writes, 1);
    store.Update(1.2);
    EXPECT_EQ(files.writes, 2);
    // This reader uses the real file system, so it does not disturb the write count.
    EXPECT_EQ(PreferenceStore(path).GetInt("score"), 101);
    EXPECT_EQ(PreferenceStore(path).GetString("last"), "lap 99");

    // Flush writes at once, only when dirty, and restarts the interval.
    store.Update(1.5);
    // Flush takes no time argument, so the interval restarts from the last Update, at 1.5: 1.8 is
    // too early and 2.1 is late enough.
    store.SetInt("score", 7);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(files.writes, 3);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(files.writes, 3);
    store.SetInt("score", 8);
    store.Update(1.8);  // 0.6 s after the last Update-driven write, 0.3 s after the Flush
    EXPECT_EQ(files.writes, 3);
    store.Update(2.1);
    EXPECT_EQ(files.writes, 4);

    // Setting the value already stored changes nothing.
    store.SetInt("score", 8);
    // 99 * 0.5 is exact in binary, so the stored float equals 49.5f and the store stays clean.
    store.SetFloat("speed", 49.5f);
    EXPECT_FALSE(store.IsDirty());

    // Left dirty with no further Update, so only the destructor can write it.
    store.SetInt("score", 9);
  }
  EXPECT_EQ(files.writes, 5);  // the destructor's flush
  EXPECT_EQ(PreferenceStore(path).GetInt("score"), 9);
}

TEST(PreferenceStoreTest, CrashDuringSaveKeepsTheOldFile) {
  struct Case {
    const char* name;
    FaultyFileSystem::Fault fault;
  };
  const std::vector<Case> cases = {
      {"temp file complete, crash before the rename", FaultyFileSystem::Fault::FailRename},
      {"disk full half-way, truncated temp file left", FaultyFileSystem::Fault::FailWriteHalfway},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("prefs.json");
    SaveCoinsAndName(path, 1, "old");
    const std::string oldBytes = ReadBytes(path);
    std::string temporary;
    {
      // Takes the errors of the failed save, including a further failure when the store is
      // destroyed, so the later capture sees the restart alone.
      LogCapture capture;
      FaultyFileSystem files;
      // Loading still works with the fault set, because reads fail only once the crash has
      // happened.
      files.fault = c.fault;
      files.crashOnFault = true;
      PreferenceStore store(path, files);
      store.SetInt("coins", 2);
      store.SetString("name", "new");
      EXPECT_FALSE(store.Flush());
      // Read as raw bytes on purpose: opening another store here would clear the leftover temp
      // file that the next checks look for.
      EXPECT_EQ(ReadBytes(path), oldBytes);
      // The temp file sits beside the target, and the "crash" left it there.
      EXPECT_NE(files.lastWritePath, path);
      EXPECT_EQ(fs::path(files.lastWritePath).parent_path(), folder.Path());
      EXPECT_TRUE(fs::exists(files.lastWritePath));
      // Copied out because the file system object ends with this block.
      temporary = files.lastWritePath;
    }

    LogCapture capture;
    PreferenceStore restarted(path);
    EXPECT_EQ(capture.ErrorCount(), 0);
    EXPECT_FALSE(fs::exists(temporary));  // the leftover is cleared on load
    EXPECT_EQ(restarted.GetInt("coins"), 1);
    EXPECT_EQ(restarted.GetString("name"), "old");
    restarted.SetInt("coins", 3);
    EXPECT_TRUE(restarted.Flush());
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 3);
    EXPECT_EQ(capture.ErrorCount(), 0);
  }
}

TEST(PreferenceStoreTest, DamagedFileIsBackedUpAndReplacedByDefaults) {
  struct Case {
    const char* name;
    // Builds the damaged bytes from a good file holding coins = 120; nullopt makes the path a folder.
    std::function<std::optional<std::string>(const std::string& good)> damage;
    const char* reason;  // expected in the error
    int olderBackups;    // backups already present, which must survive
  };
  // Reports a missing search text as a test failure; otherwise an unchanged, healthy file would be
  // passed off as damaged.
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // The garbage text needs its explicit length of 11 because it begins with a zero byte, which
  // would otherwise end it at once. Column 43, expected for 1e999, is where that number starts in
  // its line.
  const std::vector<Case> cases = {
      {"garbage bytes", [](const std::string&) { return std::string("\x00\x01\xffnot json", 11); },
       "is not valid JSON", 0},
      {"truncated file, two older backups",
       [](const std::string& good) { return good.substr(0, good.size() / 2); }, "is not valid JSON", 2},
      {"value edited, checksum kept", [&](const std::string& good) { return replace(good, "120", "121"); },
       "fails its checksum", 0},
      {"newer format version",
       [&](const std::string& good) { return replace(good, "\"format\": 1", "\"format\": 2"); },
       "unsupported format version 2", 0},
      {"unknown value type",
       [](const std::string&) {
         // The checksum "0" is a placeholder, yet the expected reason names the entry, so entries
         // are checked before the checksum.
         return std::string(R"({"format": 1, "checksum": "0", "entries": {"coins": {"double": 1.0}}})");
       },
       "malformed entry 'coins'", 0},
      {"int out of range",
       [](const std::string&) {
         // One more than the largest 32-bit int, 2147483647.
         return std::string(R"({"format": 1, "checksum": "0", "entries": {"coins": {"int": 2147483648}}})");
       },
       "malformed entry 'coins'", 0},
      {"unreadable (a folder)", [](const std::string&) { return std::nullopt; }, "cannot be read", 0},
      // Quoting the format nested 100,000 deep overflowed the library's printer at start-up, before
      // the file was moved aside: the game could not start again.
      {"format nested 100,000 deep",
       [](const std::string&) {
         // The text before the first bracket is 11 characters long, so bracket 128 stands in
         // column 139. With the enclosing object as level one, it opens level 129, the first
         // beyond the limit of 128.
         return R"({"format": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
       },
       "is not valid JSON (line 1, column 139: nested deeper than 128 levels", 0},
      {"a number too large for a double",
       [](const std::string&) { return std::string(R"({"format": 1, "checksum": "0", "entries": 1e999})"); },
       "is not valid JSON (line 1, column 43: number overflow", 0},
      {"format quoted short",
       [](const std::string&) { return R"({"format": ")" + std::string(5000, 'x') + R"("})"; },
       "unsupported format version \"xxxxxxxx", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.File("prefs.json");
    {
      PreferenceStore good(path);
      good.SetInt("coins", 120);
    }
    const std::optional<std::string> damaged = c.damage(ReadBytes(path));
    if (damaged) {
      WriteBytes(path, *damaged);
    } else {
      // The good file has to go first, since a folder cannot be created over it.
      fs::remove(path);
      fs::create_directory(path);
    }
    for (int n = 1; n <= c.olderBackups; ++n) WriteBytes(fmt::format("{}.corrupt-{}", path, n), "older");

    {
      LogCapture capture;
      PreferenceStore store(path);
      // Exactly one error per damaged file, so the causes must not be reported twice.
      EXPECT_EQ(capture.ErrorCount(), 1);
      EXPECT_TRUE(capture.Contains(path)) << (capture.Records().empty() ? "" : capture.Records()[0].message);
      EXPECT_TRUE(capture.Contains(c.reason))
          << (capture.Records().empty() ? "" : capture.Records()[0].message);
      EXPECT_FALSE(store.HasKey("coins"));
      EXPECT_EQ(store.GetInt("coins", -1), -1);

      // Takes the next free number: with corrupt-1 and corrupt-2 present the damaged file becomes
      // corrupt-3.
      const std::string backup = fmt::format("{}.corrupt-{}", path, c.olderBackups + 1);
      if (damaged) {
        EXPECT_EQ(ReadBytes(backup), *damaged);
      } else {
        EXPECT_TRUE(fs::is_directory(backup));
      }
      for (int n = 1; n <= c.olderBackups; ++n)
        EXPECT_EQ(ReadBytes(fmt::format("{}.corrupt-{}", path, n)), "older");

      // The store must remain usable after the damage, and the save needs the path vacated; a
      // folder still standing there would block it.
      store.SetInt("coins", 5);
      EXPECT_TRUE(store.Flush());
    }
    LogCapture capture;
    EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 5);
    EXPECT_EQ(capture.ErrorCount(), 0);
  }
}

TEST(PreferenceStoreTest, FailedSaveReportsFalseAndRetries) {
  TempFolder folder;
  const std::string path = folder.File("prefs.json");
  SaveCoinsAndName(path, 1, "old");
  LogCapture capture;
  FaultyFileSystem files;
  // crashOnFault stays false, so the store lives on and can clean up after the failed write.
  files.fault = FaultyFileSystem::Fault::FailWriteHalfway;
  PreferenceStore store(path, files);
  store.SetInt("coins", 2);

  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(capture.ErrorCount(), 1);
  EXPECT_TRUE(capture.Contains(path));
  EXPECT_TRUE(capture.Contains(std::strerror(ENOSPC)));
  EXPECT_TRUE(store.IsDirty());
  EXPECT_EQ(store.GetInt("coins"), 2);
  // Has to come before the next store is opened, because loading also clears a leftover temp file
  // and would hide a missing cleanup.
  EXPECT_FALSE(fs::exists(files.lastWritePath));  // the partial temp file is cleaned up
  // Memory holds the new value while the disk still holds the old one.
  EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 1);

  // Update keeps retrying, no more than once per interval.
  store.Update(0.6);
  EXPECT_EQ(files.writes, 2);
  EXPECT_EQ(capture.ErrorCount(), 2);
  files.Heal();
  store.Update(0.8);
  // The disk works again, but the failed try at 0.6 restarted the interval, so 0.8 is too soon and
  // 1.1 is the first retry.
  EXPECT_EQ(files.writes, 2);
  store.Update(1.1);
  EXPECT_EQ(files.writes, 3);
  EXPECT_FALSE(store.IsDirty());
  EXPECT_EQ(PreferenceStore(path).GetInt("coins"), 2);
  EXPECT_EQ(capture.ErrorCount(), 2);
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string before the variable changes, since setenv may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // Unset and empty are different states, so a variable that was absent is removed again rather
    // than set to "".
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly while another scope still relies on
  // its value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Holds the pointer without copying the text, so the name must outlive this object; the callers
  // pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PreferenceStoreTest, DefaultPathFollowsTheEnvironment) {
  struct Case {
    const char* name;
    // "@" stands for the test's temporary folder.
    std::optional<std::string> dataDir, xdgDataHome, home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"override wins", "@/custom/dir", "@/xdg", "@/home", "@/custom/dir/prefs.json"},
      {"XDG data home", std::nullopt, "@/xdg", "@/home", "@/xdg/zavrin/prefs.json"},
      {"empty override is ignored", "", "@/xdg", "@/home", "@/xdg/zavrin/prefs.json"},
      {"relative XDG is invalid, home is used", std::nullopt, "relative/xdg", "@/home",
       "@/home/.local/share/zavrin/prefs.json"},
      {"no XDG, home is used", std::nullopt, std::nullopt, "@/home", "@/home/.local/share/zavrin/prefs.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    // Turns "@/xdg" into the temporary folder's path plus "/xdg". Unset, empty and relative values
    // pass through unchanged, and the empty check must come before the first character is read.
    const auto expand = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
      if (!value || value->empty() || (*value)[0] != '@') return value;
      return folder.Path().string() + value->substr(1);
    };
    // Declared after the folder, so the environment is restored before the folder is removed.
    ScopedEnv dataDir("ZAVRIN_DATA_DIR", expand(c.dataDir));
    ScopedEnv xdg("XDG_DATA_HOME", expand(c.xdgDataHome));
    ScopedEnv home("HOME", expand(c.home));
    LogCapture capture;
    const std::string path = PreferenceStore::DefaultPath();
    EXPECT_EQ(path, *expand(c.expected));
    // Nothing in the test creates these subfolders, so DefaultPath has to make them itself.
    EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));
    EXPECT_EQ(capture.ErrorCount(), 0);
  }
}

}  // namespace
}  // namespace engine
