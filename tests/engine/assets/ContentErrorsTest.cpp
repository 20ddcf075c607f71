// Bad content: each problem is logged with the file, the object path and the field, the item is left
// out, and the rest of the scene loads and runs.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "engine/assets/ContentValidator.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

using namespace contenttest;

// Feeds deliberately faulty JSON to the scene loader, the asset store and the folder validator,
// then compares what they report with exact message texts. A test writes its files into a
// temporary folder or passes scene text directly, loads it, and looks at both the captured log and
// the objects left in the runtime's active scene. The validator test reads the validator's own
// problem and warning lists instead. Messages are matched by wording, so a change to an error text
// has to be made here as well.
class ContentErrors : public ::testing::Test {
 protected:
  // The test component types have to be registered before any load, or the good entries would be
  // reported as unknown components too. Journal() lives outside the fixture, so it is emptied here
  // to keep entries of an earlier test out of the comparison.
  ContentErrors() : store(folder.Root()), scope(store) {
    RegisterTestTypes();
    folder.Write("curves/Flat.json", R"({"type": "CurveAsset", "fields": {"curve": [[0, 2], [1, 2]]}})");
    folder.Write(
        "templates/Box.json",
        R"({"root": {"name": "Box", "components": [{"type": "ContentPart", "fields": {"radius": 2}}]}})");
    Journal().clear();
  }

  // Declaration order matters: store is built from folder.Root() and scope from store, so each
  // must follow what it uses. Destruction runs in reverse, so the runtime and its objects go
  // before the store whose assets they may refer to.
  engine::LogCapture log;
  TempAssets folder;
  engine::FileAssetStore store;
  engine::ScopedAssetStore scope;
  engine::Runtime runtime;
};

// An entry has to cause exactly one logged error, because the test compares the error count with
// the number of cases.
struct BadCase {
  const char* entry;     // one root object of the scene
  const char* expected;  // the log line (file: object path: field: problem)
};

// The faulty objects share one scene text, so the test also shows that a fault in one object does
// not spoil its neighbours.
TEST_F(ContentErrors, EachProblemIsNamedAndTheRestLoads) {
  // Root names differ because the checks below look objects up by name. A new case that loses its
  // whole root object, as M does, also changes the root count expected below.
  const std::vector<BadCase> cases = {
      // An unknown component is left out; the object stays.
      {R"({"name": "A", "components": [{"type": "Teleporter"}]})",
       "scenes/x.json: A: unknown component \"Teleporter\""},
      // An unknown field: the other fields still read.
      {R"({"name": "B", "children": [{"name": "Body", "components": [
          {"type": "ContentPart", "fields": {"radus": 1, "radius": 0.5}}]}]})",
       "scenes/x.json: B/Body: ContentPart.radus: unknown field"},
      // Wrong value types, down inside records and lists.
      {R"({"name": "C", "components": [{"type": "ContentEverything", "fields": {"v3": "up"}}]})",
       "scenes/x.json: C: ContentEverything.v3: expected a 3-vector [x, y, z], found a string"},
      {R"({"name": "D", "components": [{"type": "ContentEverything", "fields": {"springs": [{}, {"damping": true}]}}]})",
       "scenes/x.json: D: ContentEverything.springs[1].damping: expected a number, found a boolean"},
      {R"({"name": "E", "components": [{"type": "ContentEverything", "fields": {"gear": "Fifth"}}]})",
       "scenes/x.json: E: ContentEverything.gear: unknown value \"Fifth\" (one of: Reverse, Neutral, First, "
       "Second)"},
      {R"({"name": "E2", "components": [{"type": "ContentEverything", "fields": {"count": 1.5}}]})",
       "scenes/x.json: E2: ContentEverything.count: expected an integer, found 1.5"},
      {R"({"name": "F", "layer": "Lava"})", "scenes/x.json: F: layer: no layer is named \"Lava\""},
      {R"({"name": "G", "tag": "Boss"})", "scenes/x.json: G: tag: unknown tag \"Boss\""},
      // A dangling reference is left empty.
      {R"({"name": "H", "components": [{"type": "ContentEverything", "fields": {"target": {"ref": 99}}}]})",
       "scenes/x.json: H: ContentEverything.target: dangling reference: nothing in this file has the id 99"},
      // A reference to an object where a component of another type is wanted.
      {R"({"name": "I", "id": 5, "components": [{"type": "ContentEverything", "fields": {"target": {"ref": 5}}}]})",
       "scenes/x.json: I: ContentEverything.target: the reference {\"ref\":5} does not point at a "
       "ContentTarget"},
      // Paths outside assets/, and a missing asset.
      {R"({"name": "J", "components": [{"type": "ContentEverything", "fields": {"curveAsset": "../secret.json"}}]})",
       "scenes/x.json: J: ContentEverything.curveAsset: asset \"../secret.json\" not loaded: \"..\" is "
       "refused"},
      {R"({"name": "K", "components": [{"type": "ContentEverything", "fields": {"curve": "/etc/passwd"}}]})",
       "scenes/x.json: K: ContentEverything.curve: curve asset \"/etc/passwd\" not loaded: absolute paths "
       "are refused"},
      {R"({"name": "L", "components": [{"type": "ContentEverything", "fields": {"curveAsset": "curves/Steep.json"}}]})",
       "scenes/x.json: L: ContentEverything.curveAsset: asset \"curves/Steep.json\" not loaded: no such "
       "file"},
      {R"({"template": "templates/Missing.json", "name": "M"})",
       "scenes/x.json: M: template: template \"templates/Missing.json\" not loaded: no such file"},
      // Overrides that miss their target.
      {R"({"template": "templates/Box.json", "name": "N", "overrides": [
          {"path": "Lid", "field": "active", "value": false}]})",
       "scenes/x.json: N: overrides: no object at the path \"Lid\" in templates/Box.json"},
      {R"({"template": "templates/Box.json", "name": "N2", "overrides": [
          {"component": "ContentPart", "field": "radius", "value": "big"}]})",
       "scenes/x.json: N2: ContentPart.radius: expected a number, found a string"},
      {R"({"name": "O", "positon": [1, 2, 3]})", "scenes/x.json: O: positon: unknown key"},
  };
  std::string text = R"({"objects": [)";
  // Each entry ends in a comma, which JSON allows only if another element follows, so the good
  // object has to stay last.
  for (const BadCase& c : cases) text += std::string(c.entry) + ",\n";
  // The good part of the file.
  text += R"({"name": "Good", "id": "good", "position": [1, 2, 3], "components": [
      {"type": "ContentTarget", "id": "t", "fields": {"hits": 3}},
      {"type": "ContentProbe", "fields": {"target": {"ref": "t"}}}]}]})";

  // Faulty items do not make the load fail: it still returns true. The path is just a label here,
  // since no such file is written, and it becomes the prefix of the expected messages.
  ASSERT_TRUE(engine::SceneBuilder::LoadText(runtime.ActiveScene(), "scenes/x.json", text, &store));
  for (const BadCase& c : cases) EXPECT_TRUE(log.Contains(c.expected)) << "missing: " << c.expected;
  // Finding the expected lines does not rule out extra ones; the total does, so a follow-up error
  // caused by one fault would fail here.
  EXPECT_EQ(log.ErrorCount(), static_cast<int>(cases.size()));

  engine::Scene& scene = runtime.ActiveScene();
  // With 17 cases, 16 leave a root (M does not) and Good adds one, which gives 17 again.
  EXPECT_EQ(scene.RootCount(), cases.size());  // every object but the missing template's instance
  EXPECT_EQ(scene.Find("A")->ComponentCount(), 0u);
  EXPECT_FLOAT_EQ(scene.Find("B/Body")->GetComponent<Part>()->radius, 0.5f);
  // Only the bad damping value is dropped, not its list element, so the list keeps its length and
  // later elements would keep their indices.
  EXPECT_EQ(scene.Find("D")->GetComponent<Everything>()->springs.size(), 2u);
  // An unknown layer name falls back to layer 0, the default layer.
  EXPECT_EQ(scene.Find("F")->Layer(), 0);
  EXPECT_EQ(scene.Find("G")->Tag(), "Untagged");
  EXPECT_EQ(scene.Find("H")->GetComponent<Everything>()->target.Get(), nullptr);
  // The override aimed at the absent Lid changes nothing, and the instance keeps the radius 2 of
  // templates/Box.json.
  EXPECT_FLOAT_EQ(scene.Find("N")->GetComponent<Part>()->radius, 2);
  EXPECT_FLOAT_EQ(scene.Find("Good")->LocalPosition().z, 3);
  // Creation is journalled during the load and the start entry needs a frame, so one frame is run
  // before comparing. The "+target" suffix shows that the reference to component id "t" was
  // already set at creation.
  runtime.Frame(0.02);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Good.create+target", "Good.start"}));
}

// Unlike a scene with faulty items, these inputs make LoadFile return false. One scene is used for
// the four attempts, so the final root count covers them together.
TEST_F(ContentErrors, FilesThatAreNotScenesLoadNothing) {
  // The parser's line and column (1-based) of the stray comma's closing brace.
  folder.Write("scenes/Broken.json", "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}\n");
  // Valid JSON, so the parser accepts it; it is turned down because the top level is a list and
  // not an object.
  folder.Write("scenes/List.json", "[1, 2]");
  engine::Scene& scene = runtime.ActiveScene();
  EXPECT_FALSE(engine::SceneBuilder::LoadFile(scene, store, "scenes/Broken.json"));
  EXPECT_TRUE(log.Contains("scenes/Broken.json: malformed JSON at line 3, column 18"))
      << log.Records()[0].message;
  EXPECT_FALSE(engine::SceneBuilder::LoadFile(scene, store, "scenes/Missing.json"));
  EXPECT_TRUE(log.Contains("scenes/Missing.json: not loaded: no such file"));
  EXPECT_FALSE(engine::SceneBuilder::LoadFile(scene, store, "scenes/List.json"));
  EXPECT_TRUE(log.Contains("scenes/List.json: expected a scene file"));
  // The reason logged is the ".." in the path, not a missing file.
  EXPECT_FALSE(engine::SceneBuilder::LoadFile(scene, store, "../outside.json"));
  EXPECT_TRUE(log.Contains("../outside.json: not loaded: \"..\" is refused"));
  EXPECT_EQ(scene.RootCount(), 0u);
}

// Separates faults an asset survives, a bad key or an unknown field, from those that make Load
// return null: an unknown type and a template that contains itself.
TEST_F(ContentErrors, BadDataAssetsAndTemplatesAreNamedToo) {
  folder.Write("settings/Odd.json",
               R"({"type": "CurveAsset", "fields": {"curve": [[0, 1], [0, 2]], "slope": 1}})");
  folder.Write("settings/Nothing.json", R"({"type": "Spaceship"})");
  folder.Write("templates/Loop.json", R"({"root": {"template": "templates/Loop.json"}})");
  auto* odd = store.Load<engine::CurveAsset>("settings/Odd.json");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->curve.Length(), 1);  // the key at a taken time is dropped
  // The index is the key's place in the file's list, not in the loaded curve, which has just one
  // key left.
  EXPECT_TRUE(log.Contains("settings/Odd.json: CurveAsset.curve[1]: another key already sits at time [0,2]"));
  EXPECT_TRUE(log.Contains("settings/Odd.json: CurveAsset.slope: unknown field"));
  EXPECT_EQ(store.Load<engine::CurveAsset>("settings/Nothing.json"), nullptr);
  EXPECT_TRUE(log.Contains("Asset \"settings/Nothing.json\" not loaded: unknown asset type \"Spaceship\""));
  // Building this template needs the template itself, so without detection the load would never
  // end. Its root has no name, hence "(unnamed)" as the object path.
  EXPECT_EQ(store.Load<engine::Template>("templates/Loop.json"), nullptr);
  EXPECT_TRUE(
      log.Contains("templates/Loop.json: (unnamed): template: template \"templates/Loop.json\" not loaded: "
                   "it refers to itself"));
}

// An empty list makes Run check the whole folder, while a list of paths limits it to those. Either
// way it returns the number of problems.
TEST_F(ContentErrors, ValidatorListsEveryProblemOfTheFolder) {
  folder.Write("scenes/Bad.json", R"({"objects": [
      {"name": "Car", "children": [{"name": "Body", "components": [
        {"type": "ContentEverything", "fields": {"v3": 5, "target": {"ref": 3}}},
        {"type": "Hovercraft"}]}]},
      {"template": "templates/Box.json", "name": "Crate", "overrides": [{"path": "Lid", "field": "active", "value": false}]}]})");
  folder.Write(
      "templates/Bad.json",
      R"({"root": {"name": "Bad", "components": [{"type": "ContentPart", "fields": {"size": 1}}]}})");
  folder.Write("settings/input.json", R"({"axes": []})");  // another tool's file: skipped
  folder.Write("settings/build.json", R"({"scenes": [{"name": "Bad", "path": "scenes/Bad.json"},
      {"name": "Later", "path": "scenes/Later.json"}, {"name": "Away", "path": "../away.json"}]})");
  engine::ContentValidator validator(folder.Root());
  // Four problems come from scenes/Bad.json, one from templates/Bad.json and one from the build
  // list. The absent Later scene counts as a warning, not a problem.
  EXPECT_EQ(validator.Run({}), 6u);
  const std::vector<std::string> expected = {
      "scenes/Bad.json: Car/Body: ContentEverything.v3: expected a 3-vector [x, y, z], found a number",
      "scenes/Bad.json: Car/Body: ContentEverything.target: dangling reference: nothing in this file has the "
      "id 3",
      "scenes/Bad.json: Car/Body: unknown component \"Hovercraft\"",
      "scenes/Bad.json: Crate: overrides: no object at the path \"Lid\" in templates/Box.json",
      "templates/Bad.json: Bad: ContentPart.size: unknown field",
      "settings/build.json: scenes[2].path: \"../away.json\" refused",
  };
  // Matching by prefix and in any order leaves the validator free to choose its sequence. Together
  // with the count of six, this leaves no room for an unlisted problem.
  for (const std::string& e : expected) {
    EXPECT_TRUE(std::any_of(validator.Problems().begin(), validator.Problems().end(),
                            [&](const std::string& p) { return p.find(e) == 0; }))
        << e;
  }
  ASSERT_EQ(validator.Warnings().size(), 1u);
  EXPECT_NE(validator.Warnings()[0].find("\"Later\" has no file scenes/Later.json"), std::string::npos);
  // Two of the five are written by the fixture's constructor, so adding an asset there changes
  // this number.
  EXPECT_EQ(validator.FilesChecked(), 5u);  // the curve, both templates, the scene, the build list
  EXPECT_EQ(validator.FilesSkipped(), 1u);

  // One file, and a path outside the folder.
  engine::ContentValidator one(folder.Root());
  EXPECT_EQ(one.Run({"templates/Bad.json", "/etc/hostname"}), 2u);
  // The outside path is reported first although it was passed second. The message holds the
  // resolved folder, so the test resolves it too; a temporary directory reached through a symbolic
  // link could otherwise differ.
  EXPECT_EQ(one.Problems()[0],
            "/etc/hostname: outside the assets folder " + std::filesystem::canonical(folder.Root()).string());
}

}  // namespace
