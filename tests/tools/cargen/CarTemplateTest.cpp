// Designer values (the test car's, with a tuning file merged over them), the template built from
// them, and the generator writing the same bytes every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cargen/CarGenerator.h"
#include "cargen/CarModel.h"
#include "cargen/CarTemplate.h"
#include "cargen/DesignerValues.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

const std::string kRoot = ZAVRIN_SOURCE_DIR;
// Built from kRoot, so it must stay below it: globals in one source file are initialised in the
// order they are defined.
const std::string kTestCar = kRoot + "/assets/templates/TestCar.json";

// Text that does not parse marks the test as failed and gives a null Json, so the caller carries
// on instead of stopping here.
Json Parse(const std::string& text) {
  engine::LoadResult<engine::Json> parsed = engine::ParseJson(text);
  EXPECT_TRUE(parsed.Ok()) << parsed.Error();
  return parsed ? std::move(parsed.Value()) : Json();
}

// Null when no child has the name. The pointer goes into object, which has to outlive it and stay
// unchanged while it is used.
const Json* Child(const Json& object, const std::string& name) {
  for (const Json& c : object["children"])
    if (c["name"] == name) return &c;
  return nullptr;
}

// Stops at the first component of the type. That suits types an object carries once; the several
// MeshColliders on a car's root have to be counted with a loop instead.
const Json* Fields(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return &c["fields"];
  return nullptr;
}

TEST(CargenDesignerValues, MergeJoinsObjectsAndReplacesEverythingElse) {
  struct Row {
    const char* base;
    const char* over;
    const char* expected;
  };
  const std::vector<Row> rows = {
      // nested objects merge key by key, untouched keys stay
      {R"({"Engine": {"MaxRPM": 7000, "MinRPM": 800}})", R"({"Engine": {"MaxRPM": 8000}})",
       R"({"Engine": {"MaxRPM": 8000, "MinRPM": 800}})"},
      // a list is a value: replaced whole, not merged item by item
      {R"({"GearsRatio": [3.4, 2.0, 1.4]})", R"({"GearsRatio": [3.0]})", R"({"GearsRatio": [3.0]})"},
      // new keys are added, an object may replace a number and the other way round
      {R"({"a": 1, "b": {"c": 2}})", R"({"b": 5, "d": {"e": 1}})", R"({"a": 1, "b": 5, "d": {"e": 1}})"},
  };
  for (const Row& r : rows) {
    Json base = Parse(r.base);
    // Merge changes its first argument in place, so base is the result compared on the next line.
    cargen::DesignerValues::Merge(base, Parse(r.over));
    EXPECT_EQ(base, Parse(r.expected)) << r.over;
  }
}

TEST(CargenDesignerValues, TestCarDefaultsWithATuningFileOverThem) {
  cargen::DesignerValues v;
  std::string error;
  // The template has to be loaded before any tuning, because ApplyTuning merges over the values
  // already held.
  ASSERT_TRUE(v.LoadTemplate(kTestCar, error)) << error;
  // TestCar.json: 1,250 kg, 190 N m, 0.2 m travel at target 0.5, rear springs 32,000.
  EXPECT_FLOAT_EQ(v.Mass(), 1250.0f);
  EXPECT_EQ(v.carController["Engine"]["MaxMotorTorque"], 190);
  EXPECT_FALSE(v.carController.contains("Wheels")) << "scene references are the generator's";
  EXPECT_FALSE(v.frontWheel.contains("WheelView"));
  // The argument picks the axle, true for the front. The drop is the travel times one minus the
  // target: 0.2 * (1 - 0.5) = 0.1.
  EXPECT_FLOAT_EQ(v.RestDrop(true), 0.1f);

  // Covers each kind of merge at once: single numbers, a list, a value two objects deep in the
  // suspension spring, and a WheelView that must not get through even as null.
  ASSERT_TRUE(v.ApplyTuning(Parse(R"({
      "RigidBody": {"mass": 1400},
      "CarController": {"Engine": {"MaxMotorTorque": 260}, "Gearbox": {"GearsRatio": [3.2, 2.1, 1.5, 1.1]}},
      "RearWheels": {"WheelCollider": {"suspensionDistance": 0.3, "suspensionSpring": {"targetPosition": 0.3}},
                     "Wheel": {"MaxBrakeTorque": 1200, "WheelView": null}}})"),
                            error))
      << error;
  EXPECT_FLOAT_EQ(v.Mass(), 1400.0f);
  EXPECT_EQ(v.carController["Engine"]["MaxMotorTorque"], 260);
  EXPECT_EQ(v.carController["Engine"]["MaxRPM"], 7000) << "kept from the test car";
  // The tuning's list replaces the test car's whole, so the count is that of the four ratios given
  // above.
  EXPECT_EQ(v.carController["Gearbox"]["GearsRatio"].size(), 4u);
  EXPECT_EQ(v.rearCollider["suspensionSpring"]["spring"], 32000) << "kept beside the new target";
  EXPECT_EQ(v.rearWheel["MaxBrakeTorque"], 1200);
  EXPECT_FALSE(v.rearWheel.contains("WheelView")) << "a tuning file cannot point at scene objects";
  // 0.3 m of travel, resting at 0.3 of it: 0.3 * 0.7 = 0.21 below the top; the front is untouched.
  EXPECT_FLOAT_EQ(v.RestDrop(false), 0.21f);
  EXPECT_FLOAT_EQ(v.RestDrop(true), 0.1f);

  // Keys are matched by exact case: "Rigidbody" is refused where "RigidBody" was accepted above. A
  // misspelt key is an error and not silently passed over.
  EXPECT_FALSE(v.ApplyTuning(Parse(R"({"Rigidbody": {"mass": 1}})"), error));
  EXPECT_EQ(error,
            "unknown key \"Rigidbody\" (RigidBody, CarController, CarSFX, FrontWheels, RearWheels, "
            "AerodynamicForce)");
  // The same strictness holds one level down, inside the wheel groups.
  EXPECT_FALSE(v.ApplyTuning(Parse(R"({"FrontWheels": {"Tyre": {}}})"), error));
  EXPECT_EQ(error, "\"FrontWheels\" holds \"Tyre\"; only \"Wheel\" and \"WheelCollider\" are known");
}

TEST(CargenTemplate, WheelsRestOnTheGroundAndEveryPartIsAnObject) {
  const engine::LoadResult<cargen::CarParams> loaded =
      cargen::LoadCarParams(kRoot + "/tools/cargen/cars/Hatchback.json");
  ASSERT_TRUE(loaded.Ok()) << loaded.Error();
  const cargen::CarParams& p = loaded.Value();
  std::string error;
  cargen::DesignerValues v;
  ASSERT_TRUE(v.LoadTemplate(kTestCar, error)) << error;
  // Only the rear suspension is tuned, so front and rear wheels get different heights and a mix-up
  // of the axles shows.
  ASSERT_TRUE(v.ApplyTuning(Parse(R"({"RearWheels": {"WheelCollider": {"suspensionDistance": 0.3,
      "suspensionSpring": {"targetPosition": 0.3}}}})"),
                            error));
  const cargen::CarModel model(p);
  const Json t = cargen::CarTemplate(model, v).Template();
  // Refers into t, which is why the template is kept in a named variable for the rest of the test.
  const Json& root = t["root"];
  // Hatchback: radius 0.30, track 1.48, wheelbase 2.45. Front: 0.2 m travel at 0.5 -> top 0.40;
  // rear: 0.3 m at 0.3 -> top 0.30 + 0.21 = 0.51. The visual wheel hangs at the rest point.
  struct Row {
    const char* name;
    float x, y, z, viewY;
  };
  // x is half the track and z half the wheelbase, negative on the left and at the rear. y and
  // viewY add up to the wheel radius on both axles, 0.40 - 0.10 = 0.51 - 0.21 = 0.30, which puts
  // the tyre's foot at height 0.
  const std::vector<Row> rows = {{"Wheel FL", -0.74f, 0.40f, 1.225f, -0.10f},
                                 {"Wheel FR", 0.74f, 0.40f, 1.225f, -0.10f},
                                 {"Wheel RL", -0.74f, 0.51f, -1.225f, -0.21f},
                                 {"Wheel RR", 0.74f, 0.51f, -1.225f, -0.21f}};
  for (const Row& r : rows) {
    const Json* w = Child(root, r.name);
    ASSERT_NE(w, nullptr) << r.name;
    EXPECT_NEAR((*w)["position"][0].get<float>(), r.x, 1e-4f) << r.name;
    EXPECT_NEAR((*w)["position"][1].get<float>(), r.y, 1e-4f) << r.name;
    EXPECT_NEAR((*w)["position"][2].get<float>(), r.z, 1e-4f) << r.name;
    EXPECT_NEAR((*Child(*w, "View"))["position"][1].get<float>(), r.viewY, 1e-4f) << r.name;
    EXPECT_FLOAT_EQ((*Fields(*w, "WheelCollider"))["radius"].get<float>(), 0.3f);
    // The hub is named by its path, while the controller's references below use a "ref" id.
    EXPECT_EQ((*Fields(*w, "Wheel"))["WheelHub"]["path"], "Hub");
  }
  const Json* car = Fields(root, "CarController");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ((*car)["FirstPersonCameraPos"]["ref"], "eye");
  EXPECT_EQ((*car)["COM"]["ref"], "com");
  // Still the test car's torque, as the tuning above touched nothing but the rear wheels.
  EXPECT_EQ((*car)["Engine"]["MaxMotorTorque"], 190);
  int colliders = 0, slippery = 0;
  for (const Json& c : root["components"])
    if (c["type"] == "MeshCollider") {
      colliders += c["fields"]["convex"] == true;
      // A collider without a friction field is not counted as slippery; contains is asked first so
      // that the missing value is never read.
      slippery += c["fields"].contains("friction") && c["fields"]["friction"].get<float>() < 0.6f;
    }
  // The two hulls and the low band round them, which has less grip.
  EXPECT_EQ(colliders, 3);
  EXPECT_EQ(slippery, 1);
  // Collision parts are left out because they appear as the root's MeshColliders, counted above,
  // and not as children.
  for (const cargen::CarPart& part : model.Parts()) {
    if (part.kind == cargen::PartKind::Panel || part.kind == cargen::PartKind::Glass ||
        part.kind == cargen::PartKind::Lamp || part.kind == cargen::PartKind::Interior) {
      EXPECT_NE(Child(root, part.name), nullptr) << part.name;
    }
  }
  const Json parts = cargen::CarTemplate(model, v).PartsList();
  EXPECT_EQ(parts["panels"].size(), 8u);  // four doors, bonnet, tailgate, two bumpers
}

// Reads a folder tree into a map from relative path to contents. With paths taken relative to the
// folder, trees written to different places can be compared directly; an empty folder leaves no
// trace in the result.
std::map<std::string, std::string> ReadAll(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    // Binary mode keeps the bytes as they are on disk, which a byte for byte comparison depends
    // on.
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out[fs::relative(e.path(), folder).generic_string()] = s.str();
  }
  return out;
}

TEST(CargenGenerator, SameParametersGiveTheSameBytes) {
  const fs::path scratch = fs::temp_directory_path() / ("cargen-test-" + std::to_string(::getpid()));
  // A process id can come round again, so leftovers of an earlier run under the same name are
  // cleared first.
  fs::remove_all(scratch);
  std::vector<cargen::CarReport> reports;
  std::string error;
  for (const char* run : {"a", "b"}) {
    // Each run has its own generator and output folder, so the second can neither reuse state from
    // the first nor find its files.
    cargen::CarGenerator generator((scratch / run).string());
    // The no-tuning folder is never created: generation has to succeed without it, on the test
    // car's values alone. Naming "Van" limits the run to that car.
    ASSERT_TRUE(generator.GenerateAll(kRoot + "/tools/cargen/cars", (scratch / "no-tuning").string(),
                                      kTestCar, "Van", reports, error))
        << error;
  }
  const auto a = ReadAll(scratch / "a"), b = ReadAll(scratch / "b");
  EXPECT_GT(a.size(), 40u);
  // File names drop the spaces of the part names: "Sliding Door" becomes SlidingDoor.
  EXPECT_TRUE(a.count("meshes/cars/Van/SlidingDoor.gltf"));
  EXPECT_TRUE(a.count("meshes/cars/Van/SlidingDoor.bin"));
  EXPECT_TRUE(a.count("meshes/cars/Van/parts.json"));
  EXPECT_TRUE(a.count("templates/cars/Van.json"));
  // Maps compare by paths and contents together, so a file that only one run wrote fails this as
  // well as one whose bytes differ.
  EXPECT_TRUE(a == b) << "two runs differ";
  // The same vector went to both runs and holds one report from each, so GenerateAll adds to it
  // without clearing it.
  ASSERT_EQ(reports.size(), 2u);
  // 1.5 * 1024 * 1024 = 1572864.
  EXPECT_LT(reports[0].bytes, 1572864u) << "a car should stay under 1.5 MB";

  // A file left from a car that had more parts goes.
  std::ofstream((scratch / "a/meshes/cars/Van/DoorRR.gltf").string()) << "old";
  // This run goes into folder a, which already holds a full set of files; the maps compared above
  // were read before it and are not affected.
  cargen::CarGenerator again((scratch / "a").string());
  ASSERT_TRUE(again.GenerateAll(kRoot + "/tools/cargen/cars", (scratch / "no-tuning").string(), kTestCar,
                                "Van", reports, error));
  EXPECT_FALSE(fs::exists(scratch / "a/meshes/cars/Van/DoorRR.gltf"));

  // A name that matches no parameter file makes the call fail, with both the name and the folder
  // in the message.
  EXPECT_FALSE(again.GenerateAll(kRoot + "/tools/cargen/cars", (scratch / "no-tuning").string(), kTestCar,
                                 "Tractor", reports, error));
  EXPECT_EQ(error, "no car \"Tractor\" in " + kRoot + "/tools/cargen/cars");
  fs::remove_all(scratch);
}

}  // namespace
