// The sound object the generators put on the motorbike and the trailer: only on a root that carries
// the controller the sound needs above it, with the engine pitch from the family's loops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "meshkit/SoundRig.h"

namespace {

using engine::Json;

// Gives the first child of that name, or null when none matches; a child without a name compares
// as an empty string. The pointer goes into root's own array, so it holds only while that array is
// left unchanged.
const Json* Child(const Json& root, const std::string& name) {
  for (const Json& c : root["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

TEST(BikegenSound, SoundsOnlyUnderAControllerAndPitchedByTheFamilysLoops) {
  meshkit::SoundRig rig;
  std::string error;
  ASSERT_TRUE(rig.Load(std::string(ZAVRIN_SOURCE_DIR) + "/assets", error)) << error;
  const meshkit::SoundRig::Family* twin = rig.FindFamily("twin");
  ASSERT_NE(twin, nullptr);
  // The pitches expected below are rpm divided by baseRpm, so a zero must end the test here.
  ASSERT_GT(twin->baseRpm, 0);

  // The Engine block turns the turbo on and mentions no boost, which decides the Turbo and Boost
  // children checked further down.
  Json bike = Json::parse(R"({"name": "Bike", "children": [], "components": [{"type": "RigidBody"},
      {"type": "BikeController", "fields": {"Engine": {"MinRPM": 1500, "MaxRPM": 9000, "EnableTurbo": true}}}]})");
  ASSERT_TRUE(rig.AddToVehicle(bike, "twin", error)) << error;
  // This points into bike, so its last use has to come before bike goes to AddToVehicle again at
  // the end.
  const Json* sounds = Child(bike, "Sounds");
  ASSERT_NE(sounds, nullptr);
  const Json& carSfx = (*sounds)["components"][0];
  EXPECT_EQ(carSfx["type"], "CarSFX");
  EXPECT_NEAR(carSfx["fields"]["MinEnginePitch"].get<double>(), 1500 / twin->baseRpm, 1e-3);
  EXPECT_NEAR(carSfx["fields"]["MaxEnginePitch"].get<double>(), 9000 / twin->baseRpm, 1e-3);
  EXPECT_EQ(carSfx["fields"]["LowEngineClip"], twin->low);
  EXPECT_NE(Child(*sounds, "Turbo"), nullptr) << "the engine has a turbo";
  EXPECT_EQ(Child(*sounds, "Boost"), nullptr) << "and no boost";

  // This controller has no Engine fields: the trailer gets a VehicleSFX component and no Engine
  // child, though the same family is asked for.
  Json trailer =
      Json::parse(R"({"name": "Trailer", "children": [], "components": [{"type": "TrailerController"}]})");
  ASSERT_TRUE(rig.AddToVehicle(trailer, "twin", error));
  ASSERT_NE(Child(trailer, "Sounds"), nullptr);
  EXPECT_EQ((*Child(trailer, "Sounds"))["components"][0]["type"], "VehicleSFX");
  EXPECT_EQ(Child(*Child(trailer, "Sounds"), "Engine"), nullptr);

  Json bare = Json::parse(R"({"name": "Frame", "children": [], "components": [{"type": "RigidBody"}]})");
  // A root without a controller is not a failure: the call returns true and adds no Sounds child.
  ASSERT_TRUE(rig.AddToVehicle(bare, "twin", error));
  EXPECT_EQ(Child(bare, "Sounds"), nullptr) << "no controller, no sound: it would only log an error";

  EXPECT_FALSE(rig.AddToVehicle(bike, "steam", error));
  EXPECT_EQ(error, "sounds/sounds.json has no engine family \"steam\"");
}

// The loops share one pitch, so a family whose loops were made at different rpm would be heard off
// the engine on all but one of them: refused, and one base rpm for the pitch rules otherwise.
TEST(BikegenSound, AFamilysLoopsShareOneBaseRpm) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zavrin-soundrig-" + std::to_string(getpid()));
  fs::create_directories(dir / "sounds");
  struct Case {
    double low, mid, high;
    bool loads;
  };
  // One band at 2460 against 2400, a difference of 60 rpm, is already enough for a refusal.
  for (const Case& c :
       {Case{2400, 2400, 2400, true}, Case{2400, 2460, 2400, false}, Case{1200, 3300, 5700, false}}) {
    Json index = Json::parse(R"({"clips": [], "engines": [{"family": "twin", "low": "engine/twin_low",
        "mid": "engine/twin_mid", "high": "engine/twin_high", "start": "s", "stop": "t"}]})");
    // Each name built here, such as engine/twin_low, must match the clip named in the engines
    // entry, or the band has no baseRpm to compare.
    for (const auto& [band, rpm] : {std::pair{"low", c.low}, {"mid", c.mid}, {"high", c.high}})
      index["clips"].push_back({{"name", std::string("engine/twin_") + band}, {"baseRpm", rpm}});
    // The unnamed stream closes at the end of this statement, so the file is complete before Load
    // reads it; each case overwrites the one before.
    std::ofstream(dir / "sounds" / "sounds.json") << index.dump();
    meshkit::SoundRig rig;
    std::string error;
    SCOPED_TRACE(c.mid);
    EXPECT_EQ(rig.Load(dir.string(), error), c.loads) << error;
    if (c.loads) {
      Json bike = Json::parse(R"({"name": "Bike", "children": [], "components": [{"type": "BikeController",
          "fields": {"Engine": {"MinRPM": 1200, "MaxRPM": 9600}}}]})");
      ASSERT_TRUE(rig.AddToVehicle(bike, "twin", error)) << error;
      const Json& fields = (*Child(bike, "Sounds"))["components"][0]["fields"];
      // 1200 / 2400 = 0.5 and 9600 / 2400 = 4.0.
      EXPECT_DOUBLE_EQ(fields["MinEnginePitch"].get<double>(), 0.5);
      EXPECT_DOUBLE_EQ(fields["MaxEnginePitch"].get<double>(), 4.0);
    } else {
      EXPECT_EQ(error, (dir / "sounds/sounds.json").string() +
                           ": engine family 'twin' has loops made at different base rpm");
    }
  }
  fs::remove_all(dir);
}

}  // namespace
