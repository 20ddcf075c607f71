// Parameter files: values outside their range, wrong types, unknown keys and sizes that cannot be
// built are refused with a message naming the key; missing keys keep their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bikegen/BikeParams.h"
#include "bikegen/TrailerParams.h"

namespace {

engine::Json Parse(const std::string& text) {
  engine::LoadResult<engine::Json> parsed = engine::ParseJson(text);
  EXPECT_TRUE(parsed.Ok()) << parsed.Error();
  return parsed ? std::move(parsed.Value()) : engine::Json();
}

struct Case {
  bool trailer;
  const char* json;
  const char* error;  // empty: accepted
};

TEST(BikegenParams, RefusesBadValuesWithTheKeyNamed) {
  const std::vector<Case> cases = {
      {false, R"({"mass": "heavy"})", "bike: \"mass\" must be a number"},
      {false, R"({"wheelRadius": 0.9})", "bike: \"wheelRadius\" is 0.9 but must lie in [0.2, 0.45]"},
      {false, R"({"spokes": 2.5})", "bike: \"spokes\" must be a whole number in [0, 64]"},
      {false, R"({"paint": [1, 0]})", "bike: \"paint\" must be [r, g, b] with each in [0, 1]"},
      // Emission colours may glow brighter than 1, but not past 10.
      {false, R"({"headlight": [12, 1, 1]})", "bike: \"headlight\" must be [r, g, b] with each in [0, 10]"},
      {false, R"({"wheelbse": 1.4})", "bike: unknown key \"wheelbse\""},
      // Half of the 1.4 m wheelbase less 0.2 m: the swing arm would be exactly 0.2 m long.
      {false, R"({"pivotZ": -0.5})", "bike: \"pivotZ\" leaves the swing arm shorter than 0.2 m"},
      {false, R"([1, 2])", "bike: the file must hold one JSON object"},
      {false, R"({"wheelbase": 1.5, "headlight": [8, 8, 7]})", ""},
      {true, R"({"legSetback": 1.3})", "trailer: \"legSetback\" puts the support leg off the drawbar"},
      // (1.5 - 0.16) / 2 = 0.67 m to the tyre's inner face, inside the 0.7 m half box.
      {true, R"({"track": 1.5})", "trailer: \"track\" puts the tyres into the box's walls"},
      {true, R"({"ribs": -1})", "trailer: \"ribs\" must be a whole number in [0, 20]"},
      {true, R"({"boxLength": 3.2, "ribs": 0})", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    bool ok;
    if (c.trailer) {
      const auto p = bikegen::TrailerParams::Parse(Parse(c.json), "trailer");
      ok = p.Ok();
      error = p.Error();
    } else {
      const auto p = bikegen::BikeParams::Parse(Parse(c.json), "bike");
      ok = p.Ok();
      error = p.Error();
    }
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST(BikegenParams, MissingKeysKeepTheDefaultsAndTheShippedFilesLoad) {
  const auto bike = bikegen::BikeParams::Parse(Parse(R"({"wheelbase": 1.5})"), "bike");
  ASSERT_TRUE(bike.Ok()) << bike.Error();
  EXPECT_FLOAT_EQ(bike->wheelbase, 1.5f);
  EXPECT_FLOAT_EQ(bike->wheelRadius, 0.31f);
  EXPECT_EQ(bike->spokes, 24);

  const std::string dir = std::string(ZAVRIN_SOURCE_DIR) + "/tools/bikegen/";
  const auto shipped = bikegen::BikeParams::Load(dir + "Motorbike.json");
  ASSERT_TRUE(shipped.Ok()) << shipped.Error();
  EXPECT_FLOAT_EQ(shipped->mass, 200.0f);
  const auto trailer = bikegen::TrailerParams::Load(dir + "BoxTrailer.json");
  ASSERT_TRUE(trailer.Ok()) << trailer.Error();
  EXPECT_FLOAT_EQ(trailer->mass, 600.0f);
  const auto missing = bikegen::TrailerParams::Load(dir + "NoSuchTrailer.json");
  EXPECT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error(), dir + "NoSuchTrailer.json: cannot be read");
}

}  // namespace
