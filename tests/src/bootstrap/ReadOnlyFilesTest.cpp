// What a replay runs its preferences on: the player's file is read as it is, and what the replayed
// race sets (a score from its crashes) stays in memory, never on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bootstrap/ReadOnlyFiles.h"
#include "engine/platform/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ReadOnlyFiles, AReplayReadsThePreferencesButNeverSavesThem) {
  const std::string path =
      (fs::path(::testing::TempDir()) / ("zavrin-readonly-" + std::to_string(::getpid()) + ".json")).string();
  {
    engine::PreferenceStore player(path);
    player.SetInt("score", 120);
    player.SetInt("car", 2);
    player.Flush();
  }
  const std::string saved = ReadAll(path);
  ASSERT_FALSE(saved.empty());
  {
    Zavrin::ReadOnlyFiles untouched;
    engine::PreferenceStore replay(path, untouched);
    EXPECT_EQ(replay.GetInt("car"), 2) << "the player's file is read";
    replay.SetInt("score", 450);
    replay.Flush();
    EXPECT_EQ(replay.GetInt("score"), 450);
  }
  EXPECT_EQ(ReadAll(path), saved);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  fs::remove(path);
}

}  // namespace
