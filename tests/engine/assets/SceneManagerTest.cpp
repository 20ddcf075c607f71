// The scene manager: the build list, loads at once and in the background (driven by explicit
// frames, at time scale 0 too), held-back activation, and creation order.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/SceneManager.h"

namespace {

using namespace contenttest;

// The position in this list is the build index: Menu is 0, Race 1 and Drift 2. The tests load by
// these numbers as well as by name.
constexpr const char* kBuildList = R"({"scenes": [
  {"name": "Menu", "path": "scenes/Menu.json"},
  {"name": "Race", "path": "scenes/Race.json"},
  {"name": "Drift", "path": "scenes/Drift.json"}]})";

// This probe has no target field, so its journal entry is "Menu.create" without the "+target"
// ending.
constexpr const char* kMenu = R"({"objects": [{"name": "Menu", "components": [{"type": "ContentProbe"}]}]})";

// Five probes that refer to the track's target, and a root that stays switched off.
constexpr const char* kRace = R"({"objects": [
  {"name": "Track", "components": [{"type": "ContentTarget", "id": "t"}]},
  {"name": "Car 1", "components": [{"type": "ContentProbe", "fields": {"target": {"ref": "t"}}}]},
  {"name": "Car 2", "components": [{"type": "ContentProbe", "fields": {"target": {"ref": "t"}}}]},
  {"name": "Car 3", "components": [{"type": "ContentProbe", "fields": {"target": {"ref": "t"}}}],
   "children": [{"name": "Driver", "components": [{"type": "ContentProbe"}]}]},
  {"name": "Hidden", "active": false, "components": [{"type": "ContentProbe"}]}]})";

// Each test starts in a scene that did not come from the build list and holds two roots: Music,
// marked to outlive loads, and Leftover, which a successful load has to destroy. Whether Leftover
// is still there tells the tests if the old scene has been replaced.
class SceneManagerTest : public ::testing::Test {
 protected:
  // Folder() runs inside the initialiser list, so the files exist before the store is given their
  // root. This works because the folder member is declared, and therefore built, ahead of the
  // store.
  SceneManagerTest() : store(Folder().Root()), scope(store) {
    RegisterTestTypes();
    // Entries from an earlier test in the same process would otherwise still be in the journal.
    Journal().clear();
    music = runtime.ActiveScene().CreateObject("Music");
    runtime.DontDestroyOnLoad(*music);
    leftover = runtime.ActiveScene().CreateObject("Leftover");
  }

  // Writes the build list and two of its three scenes. Drift has no file on purpose of the tests
  // that need a scene which is listed but missing on disk.
  const TempAssets& Folder() {
    folder.Write("settings/build.json", kBuildList);
    folder.Write("scenes/Menu.json", kMenu);
    folder.Write("scenes/Race.json", kRace);
    return folder;
  }

  // All creates come before the first start, both in file order with a parent ahead of its child.
  // Driver has no target, hence no "+target", and the inactive Hidden adds no entry at all.
  const std::vector<std::string> kRaceJournal = {
      "Car 1.create+target", "Car 2.create+target", "Car 3.create+target", "Driver.create",
      "Car 1.start",         "Car 2.start",         "Car 3.start",         "Driver.start"};

  // Members are destroyed in reverse order, so the manager goes before the runtime and store it
  // was given, and the store goes before the folder is deleted. Keep that order when adding
  // members.
  engine::LogCapture log;
  TempAssets folder;
  engine::FileAssetStore store;
  engine::ScopedAssetStore scope;
  engine::Runtime runtime;
  engine::SceneManager scenes{runtime, store};
  engine::Ref<engine::SceneObject> music;
  engine::Ref<engine::SceneObject> leftover;
};

TEST_F(SceneManagerTest, TheProjectBuildListHasTheMenusAndTheFourModes) {
  // This store reads the project's own assets instead of the scratch folder, so a change to the
  // real build list needs a matching change here.
  engine::FileAssetStore project(engine::AssetPaths::DefaultRoot());
  engine::SceneManager manager(runtime, project);
  // An ASSERT, because the loop below indexes six entries and would run past the end of a shorter
  // list.
  ASSERT_EQ(manager.SceneCountInBuildSettings(), 6);
  // The four modes play on the generated tracks.
  const char* names[] = {"MainMenu", "CarSelection", "RaceMode", "DriftMode", "PursuitMode", "FreeRoam"};
  // Scene names and file names differ for three modes: index 2 is named RaceMode but its path is
  // scenes/RaceTrack.json.
  const char* files[] = {"MainMenu", "CarSelection", "RaceTrack", "DriftArena", "PursuitTown", "FreeRoam"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(manager.BuildList()[static_cast<size_t>(i)].name, names[i]);
    EXPECT_EQ(manager.BuildList()[static_cast<size_t>(i)].path, std::string("scenes/") + files[i] + ".json");
    EXPECT_EQ(manager.BuildIndexOf(names[i]), i);
  }
}

TEST_F(SceneManagerTest, LoadSceneReplacesTheActiveScene) {
  std::vector<bool> oldSceneThere;  // per change: raised before the old scene goes
  scenes.sceneChanging.Add([&] { oldSceneThere.push_back(leftover.Get() != nullptr); });
  ASSERT_TRUE(scenes.LoadScene("Race"));
  // A single true shows two things: the signal came once for the load, and Leftover was still
  // alive when it came.
  EXPECT_EQ(oldSceneThere, std::vector<bool>{true});
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "Race");
  EXPECT_EQ(leftover.Get(), nullptr);
  EXPECT_NE(music.Get(), nullptr);  // marked to survive loads
  EXPECT_FALSE(runtime.ActiveScene().Find("Hidden")->ActiveSelf());
  // The load itself has already switched scenes without a frame. The journal is compared after one
  // because it must hold the starts as well as the creates.
  runtime.Frame(0.02);
  EXPECT_EQ(Journal(), kRaceJournal);

  ASSERT_TRUE(scenes.LoadScene(0));
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 0);
  EXPECT_EQ(runtime.ActiveScene().Find("Car 1"), nullptr);
}

TEST_F(SceneManagerTest, ScenesNotInTheListOrNotOnDiskChangeNothing) {
  engine::Scene& before = runtime.ActiveScene();
  struct Row {
    bool loaded;
    const char* expected;
  };
  // The loads run while this list is being built, in the order written, so all five have been
  // tried before the first check. The valid indexes are 0 to 2.
  const std::vector<Row> rows = {
      {scenes.LoadScene("Pit Lane"), "Scene \"Pit Lane\" is not in the build list"},
      {scenes.LoadScene(7), "Scene index 7 is not in the build list (3 scenes)"},
      {scenes.LoadScene(-1), "Scene index -1 is not in the build list"},
      {scenes.LoadScene("Drift"), "Scene \"Drift\" (scenes/Drift.json) not loaded: no such file"},
      {scenes.LoadSceneAsync("Pit Lane") != nullptr, "Scene \"Pit Lane\" is not in the build list"},
  };
  for (const Row& r : rows) {
    EXPECT_FALSE(r.loaded) << r.expected;
    EXPECT_TRUE(log.Contains(r.expected)) << r.expected;
  }
  EXPECT_EQ(&runtime.ActiveScene(), &before);
  EXPECT_NE(leftover.Get(), nullptr);
  // -1 is the index while the active scene is not one loaded from the build list.
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), -1);

  // In the background: the load ends failed and the scene stays.
  auto op = scenes.LoadSceneAsync("Drift");
  // An unlisted name gives null at once, as in the last row above. A listed scene whose file is
  // missing gives an operation, which reports the failure after a frame.
  ASSERT_NE(op, nullptr);
  runtime.Frame(0.02);
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Failed());
  EXPECT_EQ(&runtime.ActiveScene(), &before);
}

TEST_F(SceneManagerTest, BackgroundLoadHoldsBackActivationAtTimeScaleZero) {
  // With game time standing still, the load can only move on through the Frame calls themselves.
  engine::Time::SetTimeScale(0);
  // Race has six objects counting Driver, so at two per frame building takes about three frames,
  // and the 40 below are ample to reach the hold.
  scenes.SetUnitsPerFrame(2);  // a few objects per frame
  engine::Scene& before = runtime.ActiveScene();
  int changes = 0;
  scenes.sceneChanging.Add([&] { ++changes; });
  auto op = scenes.LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  // This has to come before the first frame, since activation is allowed by default and the load
  // would finish on its own.
  op->SetAllowSceneActivation(false);
  EXPECT_EQ(op->Progress(), 0.0f);

  float last = 0;
  for (int frame = 0; frame < 40; ++frame) {
    runtime.Frame(0.016);
    EXPECT_GE(op->Progress(), last);
    // Progress stops at 0.9 while activation is held back; the last tenth stands for the
    // activation.
    EXPECT_LE(op->Progress(), 0.9f);
    last = op->Progress();
  }
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(&runtime.ActiveScene(), &before);
  EXPECT_NE(leftover.Get(), nullptr);
  EXPECT_TRUE(Journal().empty());  // nothing of the new scene ran
  EXPECT_EQ(changes, 0);

  op->SetAllowSceneActivation(true);
  int completed = 0;
  op->completed.Add([&] { ++completed; });
  // Everything is built by now, so one frame is enough to activate the scene, run its hooks and
  // raise the completed signal.
  runtime.Frame(0.016);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FALSE(op->Failed());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(runtime.ActiveScene().Name(), "Race");
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
  EXPECT_EQ(leftover.Get(), nullptr);
  EXPECT_NE(music.Get(), nullptr);
  EXPECT_FALSE(runtime.ActiveScene().Find("Hidden")->ActiveSelf());
  // Find takes a path, with a slash between parent and child.
  EXPECT_TRUE(runtime.ActiveScene().Find("Car 3/Driver")->ActiveInHierarchy());
  // Every OnCreate ran in the activation frame, then the starts.
  EXPECT_EQ(Journal(), kRaceJournal);
}

TEST_F(SceneManagerTest, BackgroundLoadWithActivationAllowedFinishesOnItsOwn) {
  auto op = scenes.LoadSceneAsync("Menu");
  ASSERT_NE(op, nullptr);
  int frames = 0;
  // The limit of 10 frames keeps a load that never ends from hanging the test run.
  while (!op->IsDone() && frames < 10) {
    runtime.Frame(0.02);
    ++frames;
  }
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(frames, 2);  // parse, then build and activate
  EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 0);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Menu.create", "Menu.start"}));
}

}  // namespace
