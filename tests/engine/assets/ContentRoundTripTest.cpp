// Scene and template files: every value type read as written by hand, nested template instances with
// overrides, and load -> save -> load giving the same file again.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentTestSupport.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/LayerTable.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/SceneWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

using namespace contenttest;
using engine::SceneObject;

// Writes a chain of assets to a temporary folder, a curve used by a wheel, the wheel placed twice
// in a car and the car placed twice in a scene, then loads them and checks the live objects. Other
// tests write the loaded objects back out and compare saves with each other, since the handwritten
// text need not match the writer's layout. The strings refer to one another by path, id and object
// name, so a rename in one has to be followed in the others and in the expectations.
constexpr const char* kGrip = R"({"type": "CurveAsset", "fields": {"curve": [
  {"time": 0, "value": 1}, {"time": 1, "value": 0.5, "inTangent": -0.5}]}})";

// A wheel whose part points at its own hub.
constexpr const char* kWheel = R"({"root": {"name": "Wheel", "layer": "Vehicle",
  "components": [{"type": "ContentPart", "fields": {"radius": 0.3, "anchor": {"ref": 1}, "grip": "curves/Grip.json"}}],
  "children": [{"name": "Hub", "id": 1, "position": [0.1, 0, 0]}]}})";

// A car holding two wheel instances; its references point into the nested instances.
constexpr const char* kCar = R"({"format": 1, "root": {"name": "Car", "tag": "Player",
  "components": [{"type": "ContentEverything",
                  "fields": {"target": {"ref": "body"}, "object": {"ref": "fl", "path": "Hub"}, "count": 4}}],
  "children": [
    {"name": "Body", "id": "body",
     "components": [{"type": "ContentTarget", "fields": {"hits": 1}}, {"type": "ContentPart", "fields": {"radius": 1.5}}]},
    {"template": "templates/Wheel.json", "id": "fl", "name": "Wheel FL", "position": [-0.8, 0.3, 1.2],
     "overrides": [{"component": "ContentPart", "field": "partner", "value": {"ref": "fr", "component": "ContentPart"}}]},
    {"template": "templates/Wheel.json", "id": "fr", "name": "Wheel FR", "position": [0.8, 0.3, 1.2],
     "rotation": [0, 180, 0], "overrides": [{"component": "ContentPart", "field": "radius", "value": 0.32}]}]}})";

// Sun carries one component that exercises the value types, some in a second notation: v3 as an
// object, a hex colour, a mask mixing a name and a number. It refers to id 10 before that object
// appears. The player car has four overrides and an added child, the rival car none, so the rival
// shows the plain template values.
constexpr const char* kScene = R"({"format": 1, "objects": [
  {"name": "Sun", "id": 1, "layer": "Water", "position": [0, 10, 0], "rotation": [50, 330, 0],
   "components": [{"type": "ContentEverything", "id": 2, "fields": {
     "flag": true, "count": -7, "speed": 12.5, "precise": 0.1, "label": "sun", "gear": "Reverse",
     "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3}, "v4": [1, 2, 3, 4], "rotation": [0, 90, 0],
     "color": "#ff8000", "mask": ["Vehicle", 10], "layer": "Terrain", "gameLayer": 9,
     "curve": [{"time": 0, "value": 0},
               {"time": 2, "value": 1, "inTangent": 0.5, "outTangent": "Infinity", "inWeight": 0.2,
                "outWeight": 0.4, "weightedMode": "Both"}],
     "list": [1.5, 2.5], "triple": [1, 2, 3], "spring": {"stiffness": 30000, "gear": 2},
     "springs": [{"damping": 0.1}, {"gear": "First"}],
     "object": {"ref": 10}, "target": {"ref": 10, "path": "Body", "component": "ContentTarget"},
     "curveAsset": "curves/Grip.json", "spawn": "templates/Wheel.json"}}],
   "children": [{"name": "Flare", "active": false, "scale": 2}]},
  {"template": "templates/Car.json", "id": 10, "name": "Player Car", "position": [5, 0, 0],
   "overrides": [
     {"path": "Wheel FL", "component": "ContentPart", "field": "radius", "value": 0.35},
     {"path": "Wheel FR/Hub", "field": "active", "value": false},
     {"path": "Body", "field": "name", "value": "Chassis"},
     {"component": "ContentEverything", "field": "spring.damping", "value": 0.9}],
   "children": [{"name": "Driver", "components": [
     {"type": "ContentProbe", "fields": {"target": {"ref": 10, "path": "Body", "component": "ContentTarget"}}}]}]},
  {"template": "templates/Car.json", "name": "Rival Car", "position": [-5, 0, 0]}]})";

class ContentRoundTrip : public ::testing::Test {
 protected:
  // The files are saved under the same paths the strings use to refer to each other. Clearing the
  // journal matters because one test compares its full content.
  ContentRoundTrip() : store(folder.Root()), scope(store) {
    RegisterTestTypes();
    folder.Write("curves/Grip.json", kGrip);
    folder.Write("templates/Wheel.json", kWheel);
    folder.Write("templates/Car.json", kCar);
    folder.Write("scenes/Test.json", kScene);
    Journal().clear();
  }

  // Gives the scene as file text, so that one string comparison covers the whole structure, key
  // order and number formatting included.
  std::string Save(const engine::Scene& scene) {
    return engine::DumpJson(engine::SceneWriter(&store).WriteScene(scene));
  }

  // The order is needed: the store takes the folder's root and the scope takes the store. The
  // runtime comes last so that it is destroyed first, while the assets its objects use still
  // exist.
  engine::LogCapture log;
  TempAssets folder;
  engine::FileAssetStore store;
  engine::ScopedAssetStore scope;
  engine::Runtime runtime;
};

// Gives null both when no object is at the path and when the object lacks the component. Tests
// that dereference the result directly rely on both being there.
template <typename T>
T* Get(engine::Scene& scene, std::string_view path) {
  SceneObject* o = scene.Find(path);
  return o ? o->GetComponent<T>() : nullptr;
}

// Pins the numbers behind the layer names in the asset strings: the wheel's "Vehicle" has to be 8
// and the sun's "Water" 4 for the later checks to hold.
TEST_F(ContentRoundTrip, ProjectLayersNameTheCarGameLayers) {
  const engine::LayerTable& layers = engine::LayerTable::Global();
  EXPECT_EQ(layers.NameToLayer("Default"), 0);
  EXPECT_EQ(layers.NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(layers.NameToLayer("Water"), 4);
  EXPECT_EQ(layers.NameToLayer("Vehicle"), 8);
  EXPECT_EQ(layers.NameToLayer("AiDetection"), 9);
  EXPECT_EQ(layers.NameToLayer("Road"), 10);
  EXPECT_EQ(layers.NameToLayer("Terrain"), 11);
  EXPECT_EQ(layers.NameToLayer("Character"), 12);
  EXPECT_EQ(layers.LayerToName(3), "");
  // Layer 3 has an empty name, yet looking up the empty name must give -1 and not the first
  // unnamed layer.
  EXPECT_EQ(layers.NameToLayer(""), -1);
}

// The expected values are those of kScene, so the two have to be edited together.
TEST_F(ContentRoundTrip, EveryValueTypeReadsAsWritten) {
  engine::Scene& scene = runtime.ActiveScene();
  ASSERT_TRUE(engine::SceneBuilder::LoadFile(scene, store, "scenes/Test.json"));
  EXPECT_EQ(log.ErrorCount(), 0) << (log.Records().empty() ? "" : log.Records().front().message);

  SceneObject* sun = scene.Find("Sun");
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->Layer(), 4);
  EXPECT_FLOAT_EQ(sun->LocalPosition().y, 10);
  // Angles are compared with a tolerance because the rotation is held as a quaternion and
  // converted back to degrees.
  EXPECT_NEAR(sun->LocalEulerAngles().x, 50, 1e-3);
  EXPECT_NEAR(sun->LocalEulerAngles().y, 330, 1e-3);
  SceneObject* flare = scene.Find("Sun/Flare");
  ASSERT_NE(flare, nullptr);
  EXPECT_FALSE(flare->ActiveSelf());
  // The file gives scale as the single number 2, which applies to each axis; z stands in for the
  // three.
  EXPECT_FLOAT_EQ(flare->LocalScale().z, 2);

  auto* e = sun->GetComponent<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  EXPECT_FLOAT_EQ(e->speed, 12.5f);
  EXPECT_DOUBLE_EQ(e->precise, 0.1);
  EXPECT_EQ(e->label, "sun");
  EXPECT_EQ(e->gear, Gear::Reverse);
  EXPECT_EQ(e->v2, (engine::Vector2{1, 2}));
  EXPECT_EQ(e->v3, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(e->v4, (engine::Vector4{1, 2, 3, 4}));
  const engine::Vector3 turned = e->rotation * engine::Vector3::Forward();  // 90 degrees about y: +z to +x
  EXPECT_NEAR(turned.x, 1, 1e-6);
  EXPECT_NEAR(turned.z, 0, 1e-6);
  EXPECT_FLOAT_EQ(e->color.r, 1);
  // In #ff8000 the green byte is hex 80, which is 128 of 255. No alpha digits are given, so alpha
  // ends up as 1.
  EXPECT_FLOAT_EQ(e->color.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(e->color.b, 0);
  EXPECT_FLOAT_EQ(e->color.a, 1);
  // "Vehicle" is layer 8 and the plain 10 is taken as a layer number, so bits 8 and 10 are set:
  // 256 + 1024 = 1280.
  EXPECT_EQ(e->mask.value, (1u << 8) | (1u << 10));
  EXPECT_EQ(e->layer.value, 11);
  EXPECT_EQ(e->gameLayer.value, 9);
  ASSERT_EQ(e->curve.Length(), 2);
  EXPECT_FLOAT_EQ(e->curve[1].inWeight, 0.2f);
  // JSON has no literal for infinity, so the file spells it as a string and the reader turns it
  // into a real infinite tangent.
  EXPECT_TRUE(std::isinf(e->curve[1].outTangent));
  EXPECT_EQ(e->curve[1].weightedMode, engine::WeightedMode::Both);
  EXPECT_EQ(e->list, (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(e->triple, (std::array<int, 3>{1, 2, 3}));
  EXPECT_FLOAT_EQ(e->spring.stiffness, 30000);
  EXPECT_FLOAT_EQ(e->spring.damping, 0.5f);  // not given: the default stays
  // The file gives this gear as the number 2 while others use names; both forms are read.
  EXPECT_EQ(e->spring.gear, Gear::Second);
  ASSERT_EQ(e->springs.size(), 2u);
  EXPECT_FLOAT_EQ(e->springs[0].damping, 0.1f);
  EXPECT_EQ(e->springs[1].gear, Gear::First);
  // Sun comes before the car in the file, so this link can only be filled in once later objects
  // exist.
  EXPECT_EQ(e->object.Get(), scene.Find("Player Car"));
  // The file's reference says "Body" although an override renames that object to "Chassis":
  // reference paths use the names from the template.
  EXPECT_EQ(e->target.Get(), Get<Target>(scene, "Player Car/Chassis"));
  ASSERT_NE(e->curveAsset.Get(), nullptr);
  EXPECT_FLOAT_EQ(e->curveAsset->curve.Evaluate(0), 1);
  ASSERT_NE(e->spawn.Get(), nullptr);
  EXPECT_EQ(e->spawn->Root()->Name(), "Wheel");
}

// Wheel radii show the order of precedence: 0.3 from the wheel file, 0.32 where the car overrides
// it, 0.35 where the scene overrides the car.
TEST_F(ContentRoundTrip, NestedInstancesGetTheirOverridesAndOwnReferences) {
  engine::Scene& scene = runtime.ActiveScene();
  ASSERT_TRUE(engine::SceneBuilder::LoadFile(scene, store, "scenes/Test.json"));
  // Overrides of the scene on the player car only; the template's own override on every car.
  EXPECT_FLOAT_EQ(Get<Part>(scene, "Player Car/Wheel FL")->radius, 0.35f);
  EXPECT_FLOAT_EQ(Get<Part>(scene, "Rival Car/Wheel FL")->radius, 0.3f);
  EXPECT_FLOAT_EQ(Get<Part>(scene, "Player Car/Wheel FR")->radius, 0.32f);
  EXPECT_FLOAT_EQ(Get<Part>(scene, "Rival Car/Wheel FR")->radius, 0.32f);
  EXPECT_NE(scene.Find("Player Car/Chassis"), nullptr);
  // The rename replaces the old name on the player car only. The rival still has its Body, so
  // overrides do not leak into the shared template.
  EXPECT_EQ(scene.Find("Player Car/Body"), nullptr);
  EXPECT_NE(scene.Find("Rival Car/Body"), nullptr);
  EXPECT_FALSE(scene.Find("Player Car/Wheel FR/Hub")->ActiveSelf());
  EXPECT_TRUE(scene.Find("Rival Car/Wheel FR/Hub")->ActiveSelf());
  // The dotted field "spring.damping" reaches a single member of the record; the rival keeps the
  // default 0.5.
  EXPECT_FLOAT_EQ(Get<Everything>(scene, "Player Car")->spring.damping, 0.9f);
  EXPECT_FLOAT_EQ(Get<Everything>(scene, "Rival Car")->spring.damping, 0.5f);
  EXPECT_EQ(scene.Find("Rival Car")->Tag(), "Player");
  // The layer comes from the wheel file, two templates down from the scene.
  EXPECT_EQ(scene.Find("Rival Car/Wheel FL")->Layer(), 8);
  EXPECT_NEAR(scene.Find("Rival Car/Wheel FR")->LocalEulerAngles().y, 180, 1e-3);

  // Each copy's references point into that copy.
  for (const char* car : {"Player Car", "Rival Car"}) {
    SceneObject* root = scene.Find(car);
    auto* e = root->GetComponent<Everything>();
    // Body is fetched by index because its name differs between the two cars.
    EXPECT_EQ(e->target.Get(), root->Child(0)->GetComponent<Target>()) << car;
    EXPECT_EQ(e->object.Get(), root->FindChild("Wheel FL/Hub")) << car;
    auto* fl = root->FindChild("Wheel FL")->GetComponent<Part>();
    // The wheel file's id 1 means its own hub, although the scene also gives id 1 to Sun: ids
    // count only within their file.
    EXPECT_EQ(fl->anchor.Get(), root->FindChild("Wheel FL/Hub")) << car;
    // This reference was set by an override in the car file, so "fr" is looked up among the car's
    // ids and not the wheel's.
    EXPECT_EQ(fl->partner.Get(), root->FindChild("Wheel FR")->GetComponent<Part>()) << car;
    EXPECT_FLOAT_EQ(fl->grip.Evaluate(0), 1) << car;
  }
  // The added child's reference is read before the rename and its OnCreate sees it set.
  EXPECT_EQ(Get<Probe>(scene, "Player Car/Driver")->target.Get(), Get<Target>(scene, "Player Car/Chassis"));
  // No frame has run, so there is no start entry. The driver holds the only probe in the scene.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Driver.create+target"}));
}

// Checks the saved document's structure first, then that a load and save of that document
// reproduces it exactly.
TEST_F(ContentRoundTrip, LoadSaveLoadGivesTheSameFile) {
  engine::Scene& first = runtime.ActiveScene();
  ASSERT_TRUE(engine::SceneBuilder::LoadFile(first, store, "scenes/Test.json"));
  const std::string saved = Save(first);

  // Instances stay instances with their overrides; asset links stay paths.
  const engine::Json doc = engine::Json::parse(saved);
  const auto& objects = doc["objects"];
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[1]["template"], "templates/Car.json");
  EXPECT_EQ(objects[2]["template"], "templates/Car.json");
  EXPECT_FALSE(objects[2].contains("overrides"));  // the rival car has the template's values
  // These are the scene's four overrides. The ones the car file puts on its own wheels belong to
  // the template and must not be copied into the scene.
  EXPECT_EQ(objects[1]["overrides"].size(), 4u);
  // In kScene the rename is third of four. Written last, it cannot disturb overrides that find
  // objects by path.
  EXPECT_EQ(objects[1]["overrides"].back()["value"], "Chassis");  // renames last
  EXPECT_EQ(objects[0]["components"][0]["fields"]["curveAsset"], "curves/Grip.json");
  EXPECT_EQ(objects[0]["components"][0]["fields"]["curve"][1]["outTangent"], "Infinity");
  // The writer hands out its own ids, so the car's 10 becomes 1. The path stays "Body", the
  // template's name, because that is what a later load looks for.
  EXPECT_EQ(objects[0]["components"][0]["fields"]["target"],
            engine::Json::parse(R"({"ref": 1, "path": "Body", "component": "ContentTarget"})"));

  engine::Scene& second = runtime.CreateScene("Second");
  ASSERT_TRUE(engine::SceneBuilder::LoadText(second, "saved.json", saved, &store));
  // The log has been capturing since the fixture was built, so this covers both loads.
  EXPECT_EQ(log.ErrorCount(), 0) << (log.Records().empty() ? "" : log.Records().front().message);
  EXPECT_EQ(Save(second), saved);

  // Spot checks of the reloaded objects.
  EXPECT_FLOAT_EQ(Get<Part>(second, "Player Car/Wheel FL")->radius, 0.35f);
  EXPECT_FALSE(second.Find("Player Car/Wheel FR/Hub")->ActiveSelf());
  // Both scenes are alive here, so this also shows that the reloaded reference points into the
  // second scene and not back into the first.
  EXPECT_EQ(Get<Everything>(second, "Sun")->target.Get(), Get<Target>(second, "Player Car/Chassis"));
  EXPECT_EQ(Get<Everything>(second, "Sun")->curve[1].weightedMode, engine::WeightedMode::Both);
  EXPECT_NEAR(second.Find("Sun")->LocalEulerAngles().y, 330, 1e-3);
}

// Does for a template file what the scene test does: nested wheels have to stay instances and not
// be written out as plain objects.
TEST_F(ContentRoundTrip, TemplateFilesRoundTripWithTheirNestedInstances) {
  auto* car = store.Load<engine::Template>("templates/Car.json");
  ASSERT_NE(car, nullptr);
  const std::string saved = engine::DumpJson(engine::SceneWriter(&store).WriteTemplate(*car->Root()));
  const engine::Json doc = engine::Json::parse(saved);
  const auto& children = doc["root"]["children"];
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[1]["template"], "templates/Wheel.json");
  // This compares exactly with the double 0.32, so a float widened on writing, about 0.31999999,
  // would fail. The number has to be written in its short form.
  EXPECT_EQ(children[2]["overrides"][0]["value"], 0.32);

  // A new file name makes the store read the saved text, where the old path could give back the
  // template already loaded.
  folder.Write("templates/CarCopy.json", saved);
  auto* copy = store.Load<engine::Template>("templates/CarCopy.json");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(engine::DumpJson(engine::SceneWriter(&store).WriteTemplate(*copy->Root())), saved);
}

// An instance made in code and one read from the scene file have to serialise alike. Position,
// rotation and name are set to those of "Rival Car" in kScene, as any difference there would show
// up in the output.
TEST_F(ContentRoundTrip, CodeInstancesMatchSceneInstances) {
  engine::Scene& scene = runtime.ActiveScene();
  ASSERT_TRUE(engine::SceneBuilder::LoadFile(scene, store, "scenes/Test.json"));
  auto* car = store.Load<engine::Template>("templates/Car.json");
  SceneObject* made = engine::Instantiate(*car, engine::Vector3{-5, 0, 0}, engine::Quaternion::Identity());
  ASSERT_NE(made, nullptr);
  made->SetName("Rival Car");
  EXPECT_TRUE(made->GetComponent<Everything>()->IsCreated());  // the batch has ended
  engine::SceneWriter writer(&store);
  EXPECT_EQ(writer.WriteObjects({made}), writer.WriteObjects({scene.Find("Rival Car")}));
}

// The first save may rewrite a rotation in a normal form, but saving again after a reload must
// change nothing more.
TEST_F(ContentRoundTrip, RotationsSettleOnTheFirstSave) {
  // The checks at the end pick entries 4, 5 and 6 by index, so new rotations belong at the end of
  // the list.
  const std::vector<const char*> rotations = {
      "[50, 330, 0]",            // plain Euler degrees
      "[-45.16, 119.6, 185.2]",  // negative and past 180: written in [0, 360)
      "[90, 30, 0]",             // straight down: yaw and roll turn about one axis
      "[89.9995, 10, 20]",       // next to it: the split between yaw and roll is poorly determined
      "[180, 0, 0]",             // written as the equivalent [0, 180, 180]
      "[0, 359.9999, 0]",        // rounds to a full turn: written as none
      R"({"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068})",  // the quaternion form
  };
  std::string text = R"({"objects": [)";
  // The objects share the name "o", which is why they are later fetched with RootAt and not by
  // name.
  for (size_t i = 0; i < rotations.size(); ++i)
    text += std::string(i ? "," : "") + R"({"name": "o", "rotation": )" + rotations[i] + "}";
  text += "]}";
  engine::Scene& first = runtime.CreateScene("First");
  ASSERT_TRUE(engine::SceneBuilder::LoadText(first, "r.json", text, &store));
  const std::string saved = Save(first);
  engine::Scene& second = runtime.CreateScene("Second");
  ASSERT_TRUE(engine::SceneBuilder::LoadText(second, "r.json", saved, &store));
  EXPECT_EQ(Save(second), saved);
  for (size_t i = 0; i < rotations.size(); ++i) {
    // Equal text alone would not notice a save that turned the object, so the orientations are
    // compared too. The small margin allows for rounding on writing.
    EXPECT_LT(engine::Quaternion::Angle(first.RootAt(i)->LocalRotation(), second.RootAt(i)->LocalRotation()),
              0.002f)
        << rotations[i];
  }
  const engine::Json doc = engine::Json::parse(saved);
  // A half turn about x is the same orientation as half turns about y and z together.
  EXPECT_EQ(doc["objects"][4]["rotation"], engine::Json::parse("[0.0, 180.0, 180.0]"));
  EXPECT_FALSE(doc["objects"][5].contains("rotation"));
  // With y and w equal, the half angle is 45 degrees, so the quaternion is a 90 degree turn about
  // y and is saved in Euler form.
  EXPECT_EQ(doc["objects"][6]["rotation"], engine::Json::parse("[0.0, 90.0, 0.0]"));
}

}  // namespace
