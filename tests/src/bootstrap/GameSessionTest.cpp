// The start-up zavrin and zavrin-sim share: a scene from disk or from the assets folder, the services
// in the loop, and what the end of a run leaves on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>

#include "bootstrap/GameSession.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "tests/engine/assets/ContentTestSupport.h"

namespace {

// Checks scene loading by itself, then a whole session from construction to teardown, all against
// temporary folders. The loading test runs a table of scene names, each against its own runtime.
// The session tests share a fixture that redirects the data folder through the environment before
// a session is built, because the preferences are saved under it. Inside them a counting system
// stands in for the renderer, and inner scopes end the session so that what it leaves behind can
// be checked afterwards.
struct CountingRenderer : engine::RuntimeSystem {
  int renders = 0;
  void Render() override { ++renders; }
};

TEST(GameStart, ASceneComesFromDiskOrFromTheAssetsFolder) {
  contenttest::TempAssets folder;
  folder.Write("scenes/One.json", R"({"objects": [{"name": "FromAssets"}]})");
  folder.Write("scenes/Bad.json", R"({"objects": 5})");
  const std::string disk = folder.Outside() + "/Disk.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before any
  // row loads it.
  std::ofstream(disk) << R"({"objects": [{"name": "FromDisk"}]})";
  engine::FileAssetStore store(folder.Root());
  engine::ScopedAssetStore scope(store);
  struct Row {
    std::string scene;
    const char* object;  // null: refused
    std::string error;   // what the reason starts with
  };
  const Row rows[] = {
      {"scenes/One.json", "FromAssets", ""},
      {disk, "FromDisk", ""},
      {"scenes/None.json", nullptr, "scene \"scenes/None.json\": "},
      {"scenes/Bad.json", nullptr, "scene \"scenes/Bad.json\" is not a scene file (see above)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    engine::LogCapture log;
    // A new runtime for each row keeps objects loaded by an earlier row from upsetting the zero
    // root count expected after a refusal.
    engine::Runtime runtime;
    std::string error;
    const bool loaded = Zavrin::LoadSceneFile(row.scene, runtime, store, error);
    EXPECT_EQ(loaded, row.object != nullptr) << error;
    if (row.object) {
      EXPECT_NE(runtime.ActiveScene().Find(row.object), nullptr);
    } else {
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // test: the reason after "scenes/None.json": may have any wording.
      EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
      EXPECT_EQ(runtime.ActiveScene().RootCount(), 0u);
    }
  }
}

// The player's data folder is a scratch one: the suite never writes where another test reads.
class GameSessionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = getenv("ZAVRIN_DATA_DIR")) oldDataDir_ = old;
    // setenv copies the text, so the pointer need not outlive the call.
    setenv("ZAVRIN_DATA_DIR", folder.Outside().c_str(), 1);
  }
  void TearDown() override {
    if (oldDataDir_.empty()) {
      unsetenv("ZAVRIN_DATA_DIR");
    } else {
      setenv("ZAVRIN_DATA_DIR", oldDataDir_.c_str(), 1);
    }
  }
  engine::LogCapture log;
  contenttest::TempAssets folder;

 private:
  // Empty makes TearDown remove the variable instead of putting a value back.
  std::string oldDataDir_;
};

TEST_F(GameSessionRun, ItsServicesRunAndTheEndOfARunWritesWhatItMust) {
  const std::string telemetryPath = folder.Outside() + "/drive.csv";
  {
    Zavrin::GameSession session(folder.Root(), std::make_unique<engine::AudioSystem>(
                                                   std::make_unique<engine::HeadlessAudioBackend>()));
    EXPECT_EQ(engine::PreferenceStore::Current(), &session.preferences);
    CountingRenderer renderer;
    session.AddSystems(renderer);
    session.runtime.Frame(0.02);
    EXPECT_EQ(renderer.renders, 1);
    std::string error;
    ASSERT_TRUE(session.StartTelemetry(telemetryPath, error)) << error;
    EXPECT_TRUE(session.telemetry.IsOpen());
    session.preferences.SetInt("laps", 3);
    session.runtime.Frame(0.02);
    session.Finish();
    EXPECT_FALSE(session.telemetry.IsOpen());
    // Written by Finish itself, before anything is torn down.
    engine::PreferenceStore onDisk(engine::PreferenceStore::DefaultPath());
    EXPECT_EQ(onDisk.GetInt("laps"), 3);
    // The renderer is declared after the session and so is destroyed before it; taking it out here
    // keeps the runtime from holding a dangling pointer.
    session.runtime.RemoveSystem(&renderer);
  }
  // Read only once the session's scope has closed; a missing file or a blank first line fails.
  std::ifstream csv(telemetryPath);
  std::string header;
  EXPECT_TRUE(std::getline(csv, header) && !header.empty());
}

// Adverts run only where the content brings the panel they show; the service leaves with the session.
TEST_F(GameSessionRun, AdvertsAreOnWithTheAdvertPanelAndOffWithout) {
  // The pass without the panel must come first: both share one folder, and the panel file stays
  // there once written.
  for (const bool withPanel : {false, true}) {
    SCOPED_TRACE(withPanel ? "with the panel" : "without it");
    if (withPanel) {
      folder.Write(Zavrin::GameSession::kAdvertContent,
                   R"({"root": {"name": "Advert", "components": [{"type": "Button"}]}})");
    }
    {
      Zavrin::GameSession session(folder.Root(), std::make_unique<engine::AudioSystem>(
                                                     std::make_unique<engine::HeadlessAudioBackend>()));
      engine::FileAssetStore store(folder.Root());
      session.InstallAdverts(store);
      EXPECT_EQ(session.adverts != nullptr, withPanel);
      // Without the panel both sides are null, so this also shows that no service was registered.
      EXPECT_EQ(engine::AdvertService::Current(), session.adverts.get());
    }
    EXPECT_EQ(engine::AdvertService::Current(), nullptr);
  }
  // The fixture's log spans both passes; the message comes from the first.
  EXPECT_TRUE(log.Contains("no advert panel (templates/ui/Advert.json); adverts are off"));
}

}  // namespace
