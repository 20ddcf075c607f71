// The store follows the game's loop: batched by real time, flushed on focus loss and scene unload.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/PreferenceSystem.h"
#include "support/SceneTestContext.h"

namespace {

TEST(PreferenceSystemTest, FlushesByRealTimeOnFocusLossAndOnSceneUnload) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zavrin-prefsys-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "prefs.json").string();
  {
    test::SceneTestContext ctx;
    engine::PreferenceStore store(path);
    engine::PreferenceSystem system(store);
    ctx.runtime.AddSystem(&system);

    store.SetInt("score", 10);
    ctx.Frame(0.1);
    EXPECT_FALSE(fs::exists(path));  // batched
    engine::Time::SetTimeScale(0);   // real time drives it, even when the game is paused
    ctx.Frame(0.5);
    ctx.Frame(0.01);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("score", 11);
    ctx.runtime.NotifyApplicationFocus(false);
    EXPECT_FALSE(store.IsDirty());
    store.SetInt("score", 12);
    engine::Scene& next = ctx.runtime.CreateScene("next");
    ctx.runtime.UnloadScene(next);
    EXPECT_FALSE(store.IsDirty());
    ctx.runtime.RemoveSystem(&system);
  }
  engine::PreferenceStore reread(path);
  EXPECT_EQ(reread.GetInt("score"), 12);
  fs::remove_all(dir);
}

}  // namespace
