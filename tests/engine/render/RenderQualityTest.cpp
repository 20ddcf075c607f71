// Quality levels: the shipped file, reading and refusing level lists, and picking a level.
#include <gtest/gtest.h>

#include "engine/assets/QualitySettings.h"
#include "engine/core/Log.h"

namespace {

// The quality levels are reached through static calls and so are shared by every test in the
// process, which is why the fixture puts the built-in list back before and after each one. A test
// loads JSON from disk or from a string, or selects a level, then reads the outcome back through
// the same static interface. Loading reports a failure by returning false and filling an error
// string, selecting by returning false and writing to the log.
class RenderQuality : public ::testing::Test {
 protected:
  RenderQuality() { engine::QualitySettings::UseBuiltIn(); }
  // Runs even when an ASSERT ends a test early, so neither a loaded list nor the mobile flag
  // reaches the next test.
  ~RenderQuality() override {
    engine::QualitySettings::UseBuiltIn();
    engine::QualitySettings::SetMobile(false);
  }
};

TEST_F(RenderQuality, ShippedFileLoadsWithItsDefaultLevel) {
  std::string error;
  // A failed load must end the test: the checks below would otherwise read the built-in levels.
  ASSERT_TRUE(
      engine::QualitySettings::Load(std::string(ZAVRIN_SOURCE_DIR) + "/assets/settings/quality.json", error))
      << error;
  EXPECT_EQ(engine::QualitySettings::CurrentName(), "High");
  const int low = engine::QualitySettings::IndexOf("Low");
  // The index is passed to Level below, so a negative one has to stop the test here.
  ASSERT_GE(low, 0);
  EXPECT_FALSE(engine::QualitySettings::Level(low).shadows);
  EXPECT_EQ(engine::QualitySettings::Level(low).msaaSamples, 0);
  // Levels get better down the list: Low's sky has no clouds (the sky is half the screen), the others
  // finer ones.
  EXPECT_EQ(engine::QualitySettings::Level(low).skyDetail, 0);
  EXPECT_EQ(engine::QualitySettings::Level(low).surfaceDetail, 0);
  for (int i = 1; i < engine::QualitySettings::LevelCount(); ++i) {
    EXPECT_GE(engine::QualitySettings::Level(i).particleBudget,
              engine::QualitySettings::Level(i - 1).particleBudget);
    // Budgets may repeat from one level to the next, but skyDetail has to rise strictly. With its
    // range of 0..6, that allows at most seven levels.
    EXPECT_GT(engine::QualitySettings::Level(i).skyDetail, engine::QualitySettings::Level(i - 1).skyDetail);
  }
}

TEST_F(RenderQuality, PhonesStartAtTheirOwnDefault) {
  // Set before the load, so that "defaultMobile" (A) is chosen over "default" (B).
  engine::QualitySettings::SetMobile(true);
  std::string error;
  ASSERT_TRUE(engine::QualitySettings::LoadFromText(
      R"({"default": "B", "defaultMobile": "A", "levels": [{"name": "A"}, {"name": "B"}]})", error));
  EXPECT_EQ(engine::QualitySettings::CurrentName(), "A");
}

TEST_F(RenderQuality, BadListsAreRefusedWithTheReasonAndChangeNothing) {
  struct Case {
    const char* json;
    // A fragment looked for anywhere in the error, so a row pins only the words that matter.
    const char* reason;
  };
  // The huge numbers fail at different stages: 6e666 does not fit a double, so parsing itself
  // fails, while 1e300 parses and is refused by the field's check. 3e9 is past the signed 32-bit
  // limit of 2147483647, and 1e39 past the largest float, about 3.4e38.
  const Case cases[] = {
      {"{ levels: ", "not valid JSON"},
      {R"({"levels": []})", "non-empty \"levels\""},
      {R"({"levels": [{"shadows": true}]})", "non-empty \"name\""},
      {R"({"levels": [{"name": "A"}, {"name": "A"}]})", "listed twice"},
      {R"({"levels": [{"name": "A", "msaaSamples": 3}]})", "msaaSamples 3"},
      {R"({"levels": [{"name": "A", "shadowMapSize": 1000}]})", "not a power of two"},
      {R"({"levels": [{"name": "A", "resolutionScale": 4}]})", "outside 0.25..2"},
      {R"({"levels": [{"name": "A", "shadows": "yes"}]})", "true or false"},
      {R"({"levels": [{"name": "A", "skyDetail": 7}]})", "skyDetail 7 is not within 0..6"},
      {R"({"levels": [{"name": "A", "skyDetail": -1}]})", "skyDetail -1 is not within 0..6"},
      {R"({"levels": [{"name": "A", "skyDetail": 2.5}]})", "\"skyDetail\" must be a number, whole"},
      {R"({"levels": [{"name": "A", "surfaceDetail": 2}]})", "surfaceDetail 2 is not 0 or 1"},
      {R"({"levels": [{"name": "A", "particleBudget": "many"}]})", "must be a number"},
      {R"({"default": "Z", "levels": [{"name": "A"}]})", "not a level"},
      // Integer fields took any number and converted it (a fraction was cut, a huge one undefined).
      {R"({"levels": [{"name": "A", "msaaSamples": 4.5}]})",
       "level \"A\": \"msaaSamples\" must be a number, whole and in range, found 4.5"},
      {R"({"levels": [{"name": "A", "shadowMapSize": 1e300}]})",
       "\"shadowMapSize\" must be a number, whole and in range, found 1e+300"},
      {R"({"levels": [{"name": "A", "particleBudget": 3e9}]})", "\"particleBudget\" must be a number, whole"},
      {R"({"levels": [{"name": "A", "shadowDistance": 1e39}]})", "\"shadowDistance\" must be a number"},
      {R"({"levels": [{"name": "A", "particleBudget": 6e666}]})",
       "not valid JSON: line 1, column 45: number overflow"},
  };
  // Read once before the loop, so a change made by any row shows up in the comparison at the end.
  const uint64_t version = engine::QualitySettings::Version();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Fresh for each row, so an earlier row's message cannot satisfy a later one.
    std::string error;
    EXPECT_FALSE(engine::QualitySettings::LoadFromText(c.json, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(engine::QualitySettings::Version(), version);
  // Three is the built-in count; no row lists more than two levels.
  EXPECT_EQ(engine::QualitySettings::LevelCount(), 3);
}

TEST_F(RenderQuality, LevelsAreSetByIndexOrNameAndUnknownOnesRefused) {
  // Has to exist before the refused calls, whose messages are checked at the end.
  engine::LogCapture log;
  const uint64_t v = engine::QualitySettings::Version();
  EXPECT_TRUE(engine::QualitySettings::SetLevel("Low"));
  EXPECT_EQ(engine::QualitySettings::CurrentIndex(), 0);
  EXPECT_GT(engine::QualitySettings::Version(), v);
  EXPECT_TRUE(engine::QualitySettings::SetLevel(1));
  EXPECT_EQ(engine::QualitySettings::CurrentName(), "Medium");
  // The built-in list has three levels, so valid indices are 0..2.
  EXPECT_FALSE(engine::QualitySettings::SetLevel(7));
  EXPECT_FALSE(engine::QualitySettings::SetLevel("Insane"));
  EXPECT_EQ(engine::QualitySettings::CurrentName(), "Medium");
  EXPECT_TRUE(log.Contains("Quality level \"Insane\" does not exist"));
  EXPECT_TRUE(log.Contains("Quality level 7 does not exist"));
}

}  // namespace
