// The physics settings file: gravity and ignored layer pairs, defaults when absent, errors when bad.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetPaths.h"
#include "engine/assets/LayerTable.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSettings.h"

namespace {

using engine::PhysicsSettings;

// Parse works on text alone, so no file is needed here. The result must pass the Ok check before
// Value is read, hence an assert that ends the test rather than an expectation.
TEST(PhysicsSettings, ParsesGravityAndIgnoredPairs) {
  const engine::LoadResult<PhysicsSettings> parsed = PhysicsSettings::Parse(
      R"({"gravity": [0, -20, 1], "ignoredLayerPairs": [[8, 9], [10, 10]], "queriesHitTriggers": false})");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  const PhysicsSettings& s = parsed.Value();
  EXPECT_FLOAT_EQ(s.gravity.y, -20.0f);
  EXPECT_FLOAT_EQ(s.gravity.z, 1.0f);
  EXPECT_FALSE(s.queriesHitTriggers);
  EXPECT_FALSE(s.LayersCollide(8, 9));
  // The file names the pair once, as [8, 9], yet it has to hold whichever layer is asked about
  // first.
  EXPECT_FALSE(s.LayersCollide(9, 8));
  // A layer paired with itself stops its own objects from meeting each other; layer 8, ignored
  // only against 9, still meets itself.
  EXPECT_FALSE(s.LayersCollide(10, 10));
  EXPECT_TRUE(s.LayersCollide(8, 8));
  EXPECT_TRUE(s.LayersCollide(0, 9));
  // One bit per layer, set where the two collide: ignoring 9 clears bit 9 alone, leaving
  // 0xFFFFFDFF.
  EXPECT_EQ(s.CollisionMask(8), ~(1u << 9));
}

TEST(PhysicsSettings, RefusesBadFiles) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // Layer 32 is the first value past the range, and 1e39 exceeds the largest float, about 3.4e38.
  // That gravity gets the same message as one with too few numbers.
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"gravity": [0, -9.81]})", "\"gravity\" must be an array of 3 numbers"},
      {R"({"ignoredLayerPairs": [[1]]})", "\"ignoredLayerPairs\" must be an array of [a, b] pairs"},
      {R"({"ignoredLayerPairs": [[1, 32]]})", "layer pair [1, 32] is out of range 0..31"},
      {R"({"queriesHitTriggers": 1})", "\"queriesHitTriggers\" must be true or false"},
      // 2^32 read as layer 0; a gravity past a float's range became infinite.
      {R"({"ignoredLayerPairs": [[4294967296, 1]]})", "layer pair [4294967296, 1] is out of range 0..31"},
      {R"({"gravity": [0, -1e39, 0]})", "\"gravity\" must be an array of 3 numbers"},
  };
  for (const Case& c : cases) {
    const engine::LoadResult<PhysicsSettings> parsed = PhysicsSettings::Parse(c.json);
    EXPECT_FALSE(parsed.Ok()) << c.json;
    // The whole message is compared, so rewording an error in the parser means changing the table
    // too.
    EXPECT_EQ(parsed.Error(), c.reason);
  }
}

TEST(PhysicsSettings, LoadsTheFileOrFallsBackToDefaults) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zavrin-physics-settings";
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.json").string(), bad = (dir / "bad.json").string();
  // Each temporary stream closes at the end of its statement, so the text is on disk before Load
  // reads it.
  std::ofstream(good) << R"({"gravity": [0, -3, 0], "ignoredLayerPairs": [[4, 5]]})";
  std::ofstream(bad) << "{ not json";
  engine::FileSystem& fs = engine::FileSystem::Real();
  engine::LogCapture log;

  const PhysicsSettings loaded = PhysicsSettings::Load(fs, good);
  EXPECT_FLOAT_EQ(loaded.gravity.y, -3.0f);
  EXPECT_FALSE(loaded.LayersCollide(4, 5));

  const PhysicsSettings missing = PhysicsSettings::Load(fs, (dir / "none.json").string());
  EXPECT_FLOAT_EQ(missing.gravity.y, -9.81f);
  EXPECT_TRUE(missing.LayersCollide(4, 5));
  // Checked before the broken file is loaded, because the one capture spans all three loads: a
  // missing file is silent, a malformed one is logged.
  EXPECT_EQ(log.ErrorCount(), 0);

  const PhysicsSettings broken = PhysicsSettings::Load(fs, bad);
  EXPECT_FLOAT_EQ(broken.gravity.y, -9.81f);
  // The text stops before the column number, leaving the parser free to place the error.
  EXPECT_TRUE(log.Contains("bad.json: not valid JSON: line 1, column "));
  EXPECT_TRUE(log.Contains("; using the defaults"));
  std::filesystem::remove_all(dir);
}

}  // namespace

// The project's own file: the vehicles' detection boxes (only ever hit by rays) meet nothing, while
// cars still meet the road and each other.
TEST(PhysicsSettings, TheProjectKeepsTheDetectionLayerOutOfEveryPair) {
  const std::string path = engine::AssetPaths::DefaultRoot() + "/" + PhysicsSettings::kProjectFile;
  engine::LogCapture log;
  const PhysicsSettings project = PhysicsSettings::Load(engine::FileSystem::Real(), path);
  EXPECT_EQ(log.ErrorCount(), 0) << "the project's physics settings should read cleanly";
  const int detection = engine::LayerTable::Global().NameToLayer("AiDetection");
  const int vehicle = engine::LayerTable::Global().NameToLayer("Vehicle");
  const int road = engine::LayerTable::Global().NameToLayer("Road");
  // A negative layer must not reach the loop below, which passes it to LayersCollide.
  ASSERT_GE(detection, 0);
  // The range includes the detection layer itself, so two detection boxes must ignore each other
  // as well.
  for (int layer = 0; layer < PhysicsSettings::kLayerCount; ++layer)
    EXPECT_FALSE(project.LayersCollide(detection, layer)) << "layer " << layer;
  EXPECT_TRUE(project.LayersCollide(vehicle, road));
  EXPECT_TRUE(project.LayersCollide(vehicle, vehicle));
  EXPECT_FLOAT_EQ(project.gravity.y, -9.81f);
}
