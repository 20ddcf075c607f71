// The car parameter files: the eight shipped cars carry the sizes they were ordered with, and a file
// that breaks a rule the generator relies on is refused with the rule named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cargen/CarParams.h"

namespace {

// Ends in a slash because the tests append the file name directly.
const std::string kCars = std::string(ZAVRIN_SOURCE_DIR) + "/tools/cargen/cars/";

TEST(CargenCarParams, ShippedCarsHaveTheirOrderedSizes) {
  // Sizes are in metres. The doors column counts side doors on hinges, so the van has 2 here and
  // its sliding door is checked by its own flag below.
  struct Row {
    const char* id;
    cargen::BodyStyle style;
    int doors;
    float length, width, height, wheelbase, track, radius;
  };
  const std::vector<Row> rows = {
      {"Hatchback", cargen::BodyStyle::Hatchback, 4, 3.90f, 1.72f, 1.45f, 2.45f, 1.48f, 0.30f},
      {"Saloon", cargen::BodyStyle::Saloon, 4, 4.70f, 1.80f, 1.44f, 2.75f, 1.55f, 0.32f},
      {"Pickup", cargen::BodyStyle::Pickup, 2, 5.20f, 1.90f, 1.80f, 3.10f, 1.62f, 0.38f},
      {"Van", cargen::BodyStyle::Van, 2, 4.90f, 1.95f, 2.00f, 3.00f, 1.65f, 0.34f},
      {"HotHatch", cargen::BodyStyle::Hatchback, 2, 4.00f, 1.78f, 1.42f, 2.50f, 1.52f, 0.32f},
      {"Coupe", cargen::BodyStyle::Coupe, 2, 4.50f, 1.82f, 1.30f, 2.65f, 1.56f, 0.33f},
      {"MuscleCar", cargen::BodyStyle::Coupe, 2, 4.90f, 1.90f, 1.35f, 2.85f, 1.60f, 0.35f},
      {"Supercar", cargen::BodyStyle::Coupe, 2, 4.50f, 2.00f, 1.15f, 2.70f, 1.68f, 0.34f},
  };
  for (const Row& r : rows) {
    const engine::LoadResult<cargen::CarParams> loaded = cargen::LoadCarParams(kCars + r.id + ".json");
    // Value() is read only after this check; p then refers into loaded, which lives until the end
    // of the loop body.
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const cargen::CarParams& p = loaded.Value();
    EXPECT_EQ(p.id, r.id);
    EXPECT_EQ(p.style, r.style) << r.id;
    EXPECT_EQ(p.doors, r.doors) << r.id;
    EXPECT_FLOAT_EQ(p.length, r.length) << r.id;
    EXPECT_FLOAT_EQ(p.width, r.width) << r.id;
    EXPECT_FLOAT_EQ(p.height, r.height) << r.id;
    EXPECT_FLOAT_EQ(p.wheelbase, r.wheelbase) << r.id;
    EXPECT_FLOAT_EQ(p.track, r.track) << r.id;
    EXPECT_FLOAT_EQ(p.wheelRadius, r.radius) << r.id;
  }
  // The flags that set single cars apart are checked outside the table, one car for each flag.
  const auto hotHatch = cargen::LoadCarParams(kCars + "HotHatch.json");
  ASSERT_TRUE(hotHatch.Ok());
  EXPECT_TRUE(hotHatch->spoiler);
  const auto van = cargen::LoadCarParams(kCars + "Van.json");
  ASSERT_TRUE(van.Ok());
  EXPECT_TRUE(van->slidingDoor);
  const auto supercar = cargen::LoadCarParams(kCars + "Supercar.json");
  ASSERT_TRUE(supercar.Ok());
  EXPECT_TRUE(supercar->midEngine);
}

TEST(CargenCarParams, BrokenFilesAreRefusedWithTheReason) {
  // Declared outside the block so that the parsed file outlives it; the rows below are all made
  // from this one.
  engine::Json good;
  {
    std::string text =
        R"({"id": "T", "style": "saloon", "doors": 4, "length": 4.7, "width": 1.8, "height": 1.44,
      "wheelbase": 2.75, "track": 1.55, "wheelRadius": 0.32, "wheelWidth": 0.21, "rideHeight": 0.15,
      "beltHeight": 0.92, "frontOverhang": 0.95, "bonnetLength": 1.2, "bootLength": 0.95,
      "noseHeight": 0.7, "cowlHeight": 0.95, "deckHeight": 1.03, "tailHeight": 1.0, "roofFront": 0.35,
      "roofRear": -0.95, "tumblehome": 0.14, "planRoundness": 5})";
    engine::LoadResult<engine::Json> parsed = engine::ParseJson(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.Error();
    good = std::move(parsed.Value());
    // The unchanged file has to be accepted first: only then does a refusal further down come from
    // the one key that was changed.
    const auto accepted = cargen::ParseCarParams(good);
    ASSERT_TRUE(accepted.Ok()) << accepted.Error();
  }
  struct Row {
    const char* key;
    // Held as Json so that a row can put in a wrong type, such as "long" for a length, as well as
    // a number out of range.
    engine::Json value;
    const char* message;
  };
  // Each message is compared whole, so the order in which the rules are tested matters where a
  // value breaks two of them. A wheelbase of 4.8 also leaves a rear overhang of 4.7 - 4.8 - 0.95 =
  // -1.05, yet the wheelbase rule is the one that must be reported.
  const std::vector<Row> rows = {
      {"style", "limousine", "\"style\" \"limousine\" is not one of hatchback, saloon, pickup, van, coupe"},
      {"doors", 3, "\"doors\" is 3; side doors come as 2 or 4"},
      {"length", "long", "\"length\" must be a number"},
      // wheelbase longer than the car
      {"wheelbase", 4.8, "the wheelbase must fit in the length"},
      // 1.55 + 0.21 > 1.6 + 0.02
      {"width", 1.6, "the wheels must fit in the width"},
      // arches reach 2 * 0.32 + 0.06 = 0.70; the belt must be at 0.75 or more
      {"beltHeight", 0.74, "the belt line must stand 5 cm above the wheel arches"},
      // front arch needs 0.32 + 0.1 of overhang
      {"frontOverhang", 0.4, "each overhang must clear its wheel arch"},
      // the roof's rear end behind the foot of the rear window (-2.375 + 0.95 + 0.05 = -1.375)
      {"roofRear", -1.4, "the roof must lie between the windscreen and the rear window"},
  };
  for (const Row& r : rows) {
    // A fresh copy for each row keeps one broken value from carrying over into the next.
    engine::Json bad = good;
    bad[r.key] = r.value;
    const auto refused = cargen::ParseCarParams(bad);
    EXPECT_FALSE(refused.Ok()) << r.key;
    EXPECT_EQ(refused.Error(), r.message) << r.key;
  }
  // An absent key has its own message, distinct from the one for a value of the wrong type.
  engine::Json missing = good;
  missing.erase("track");
  const auto incomplete = cargen::ParseCarParams(missing);
  EXPECT_FALSE(incomplete.Ok());
  EXPECT_EQ(incomplete.Error(), "\"track\" is missing");
  // LoadCarParams puts the path before its message; the errors from ParseCarParams above carry
  // none, since it is handed only the Json.
  const auto absent = cargen::LoadCarParams(kCars + "NoSuchCar.json");
  EXPECT_FALSE(absent.Ok());
  EXPECT_EQ(absent.Error(), kCars + "NoSuchCar.json: cannot be read");
}

}  // namespace
