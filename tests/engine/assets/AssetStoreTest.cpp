// The file-backed asset store: paths kept inside assets/, the cache, missing files, loading by name
// from resources/, template assets and loaders for other kinds of file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ContentTestSupport.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/SceneBuilder.h"
#include "engine/assets/SceneWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Mesh.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Runtime.h"

namespace {

using namespace contenttest;

// A test asset with one plain number and one reference to another asset, so loading it also has to
// turn a path in the file into a loaded curve.
class ContentSettings : public engine::Asset {
 public:
  float volume = 1;
  engine::Ref<engine::CurveAsset> fade;
  // Ties the JSON field names to the members. The same names serve for reading the file and for
  // writing it back, so renaming one here means changing the JSON in the tests as well.
  static void Describe(engine::TypeBuilder<ContentSettings>& t) {
    t.Field("volume", &ContentSettings::volume).Field("fade", &ContentSettings::fade);
  }
};

class AssetStoreTest : public ::testing::Test {
 protected:
  // The types are registered before any test loads a file, because each file names its type as a
  // string that has to be looked up in the registry.
  AssetStoreTest() : store(folder.Root()) {
    RegisterTestTypes();
    engine::TypeRegistry::Global().AddAsset<ContentSettings>("ContentSettings");
    // Two keys, value 1 at time 0 and value 0 at time 2, so the curve reads 0.5 at time 1.
    folder.Write("curves/Fade.json", R"({"type": "CurveAsset", "fields": {"curve": [[0, 1], [2, 0]]}})");
    folder.Write("resources/Settings.json",
                 R"({"type": "ContentSettings", "fields": {"volume": 0.25, "fade": "curves/Fade.json"}})");
  }

  // Declaration order matters: the store is built from the folder's root, so the folder must come
  // before it, and the log, being first, is destroyed last.
  engine::LogCapture log;
  TempAssets folder;
  engine::FileAssetStore store;
};

TEST_F(AssetStoreTest, PathsThatLeaveTheFolderAreRefused) {
  // A file outside assets/, reached through "..", an absolute path and a link inside the folder.
  std::ofstream(folder.Outside() + "/secret.json") << R"({"type": "CurveAsset"})";
  // Through this link "escape/secret.json" is relative and has no "..", so only following the link
  // shows that it ends outside the root.
  std::filesystem::create_directory_symlink(folder.Outside(), folder.Root() + "/escape");
  struct Row {
    std::string path;
    const char* reason;
  };
  // Each row pairs a path with the reason expected in the log. The second goes down one folder and
  // up two, so it ends outside although it starts inside.
  const std::vector<Row> rows = {
      {"../secret.json", "\"..\" is refused"},
      {"curves/../../secret.json", "\"..\" is refused"},
      {folder.Outside() + "/secret.json", "absolute paths are refused"},
      {"escape/secret.json", "outside the assets folder (a link pointing out)"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(store.Load<engine::CurveAsset>(r.path), nullptr) << r.path;
    EXPECT_TRUE(log.Contains("Asset path \"" + r.path + "\" refused: ")) << r.path;
    EXPECT_TRUE(log.Contains(r.reason)) << r.path;
  }
  std::string file, reason;
  // A harmless "./" and a doubled slash are tidied away, not refused. The expected path uses the
  // canonical root because the temporary folder may itself be reached through a link.
  EXPECT_TRUE(store.Resolve("./curves//Fade.json", file, reason));
  EXPECT_EQ(file, std::filesystem::canonical(folder.Root()).string() + "/curves/Fade.json");
}

TEST_F(AssetStoreTest, MissingFileIsLoggedOnceAndFoundOnceItAppears) {
  EXPECT_EQ(store.Load<engine::CurveAsset>("curves/Late.json"), nullptr);
  EXPECT_EQ(store.Load<engine::CurveAsset>("curves/Late.json"), nullptr);
  // Two failed loads leave one message, yet the miss is not final: once the file is written, the
  // next load finds it.
  EXPECT_EQ(log.Count("Asset \"curves/Late.json\" not found"), 1);
  folder.Write("curves/Late.json", R"({"type": "CurveAsset", "fields": {"curve": [[0, 7]]}})");
  auto* late = store.Load<engine::CurveAsset>("curves/Late.json");
  ASSERT_NE(late, nullptr);
  EXPECT_FLOAT_EQ(late->curve.Evaluate(0), 7);
  EXPECT_EQ(late->Path(), "curves/Late.json");
}

TEST_F(AssetStoreTest, LoadByNameReadsResourcesAndCaches) {
  auto* settings = store.LoadByName<ContentSettings>("Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->volume, 0.25f);
  ASSERT_NE(settings->fade.Get(), nullptr);
  // Time 1 is halfway between the keys (0, 1) and (2, 0), which also shows that the path in the
  // settings file was resolved to the real curve.
  EXPECT_FLOAT_EQ(settings->fade->curve.Evaluate(1), 0.5f);
  // Loading by name and loading by full path must give the same object, so both routes share one
  // cache entry.
  EXPECT_EQ(store.LoadByName<ContentSettings>("Settings"), settings);
  EXPECT_EQ(store.Load<ContentSettings>("resources/Settings.json"), settings);
  EXPECT_EQ(settings->Path(), "resources/Settings.json");
  // Written back the way it was read, the curve as the asset's path.
  EXPECT_EQ(engine::SceneWriter(&store).WriteAsset(*settings),
            engine::Json::parse(
                R"({"type": "ContentSettings", "fields": {"volume": 0.25, "fade": "curves/Fade.json"}})"));

  EXPECT_EQ(store.LoadByName<ContentSettings>("Nope"), nullptr);
  EXPECT_TRUE(log.Contains("No asset named \"Nope\" in resources/"));
  // Asked for as another type: refused, the cached asset stays.
  EXPECT_EQ(store.Load(std::string_view("resources/Settings.json"), typeid(engine::CurveAsset)), nullptr);
  EXPECT_TRUE(log.Contains("holds a ContentSettings, not a CurveAsset"));

  // Unloading empties references to it; the next load reads the file again.
  engine::Ref<engine::CurveAsset> fade = settings->fade;
  // The copied reference must read as null afterwards, not point at a freed curve.
  store.Unload("curves/Fade.json");
  EXPECT_EQ(fade.Get(), nullptr);
  EXPECT_NE(store.Load<engine::CurveAsset>("curves/Fade.json"), nullptr);
}

TEST_F(AssetStoreTest, TemplatesLoadOnceIntoAStoreThatNeverRuns) {
  folder.Write(
      "templates/Crate.json",
      R"({"root": {"name": "Crate", "components": [{"type": "ContentProbe"}], "children": [{"name": "Lid"}]}})");
  engine::ScopedAssetStore scope(store);
  // The journal outlives a single test, so it is emptied to keep earlier entries out of the
  // comparisons below.
  Journal().clear();
  {
    // This runtime lives only inside the block, so it is gone before the second one is made.
    engine::Runtime runtime;
    auto* crate = store.Load<engine::Template>("templates/Crate.json");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(store.Load<engine::Template>("templates/Crate.json"), crate);
    ASSERT_NE(crate->Root(), nullptr);
    EXPECT_FALSE(crate->Root()->GetScene().IsLive());
    EXPECT_FALSE(crate->Root()->ActiveInHierarchy());
    runtime.Frame(0.02);
    EXPECT_TRUE(Journal().empty());  // stored objects never run
    engine::SceneObject* copy = engine::Instantiate(*crate);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->GetScene(), &runtime.ActiveScene());
    EXPECT_NE(copy->FindChild("Lid"), nullptr);
    // Only the copy's creation is recorded: the stored crate adds nothing, and the lid carries no
    // probe.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Crate.create"}));
  }
  // A later runtime gets the template read again into its own store.
  engine::Runtime second;
  auto* again = store.Load<engine::Template>("templates/Crate.json");
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->Root(), nullptr);
  // A template kept from the first runtime would still belong to a destroyed one, so the root must
  // report the new runtime.
  EXPECT_EQ(&again->Root()->GetRuntime(), &second);
}

TEST_F(AssetStoreTest, OtherKindsComeFromRegisteredLoaders) {
  folder.Write("meshes/Quad.tri", "4 2");
  folder.Write("meshes/Car.fbx", "{}");  // a format nothing reads
  // A toy format: vertex count and triangle count.
  engine::AssetLoaders::Register(".tri", [](const engine::AssetLoadRequest& request) {
    int vertices = 0, triangles = 0;
    // sscanf returns how many numbers it converted; "4 2" gives 2, and anything less becomes a
    // failed load with a reason.
    if (std::sscanf(request.text.c_str(), "%d %d", &vertices, &triangles) != 2)
      return engine::LoadedAsset::Fail("bad header");
    auto mesh = std::make_unique<engine::Mesh>();
    // Only the vertex count shapes the mesh, so "4 2" yields four default vertices; the triangle
    // count is read just to check the header.
    mesh->SetVertices(std::vector<engine::Vector3>(static_cast<size_t>(vertices)));
    return engine::LoadedAsset::Ok(std::move(mesh));
  });
  engine::ScopedAssetStore scope(store);
  engine::Runtime runtime;
  const char* scene = R"({"objects": [
      {"name": "Quad", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "meshes/Quad.tri"}}]},
      {"name": "Car", "components": [{"type": "MeshFilter", "fields": {"sharedMesh": "meshes/Car.fbx"}}]}]})";
  // The scene still loads although the car's mesh cannot: a bad asset reference is logged and does
  // not fail the whole scene.
  ASSERT_TRUE(engine::SceneBuilder::LoadText(runtime.ActiveScene(), "scenes/m.json", scene, &store));
  auto* quad = runtime.ActiveScene().Find("Quad")->GetComponent<engine::MeshFilter>();
  ASSERT_NE(quad->SharedMesh(), nullptr);
  EXPECT_EQ(quad->SharedMesh()->VertexCount(), 4u);
  EXPECT_EQ(quad->SharedMesh()->Path(), "meshes/Quad.tri");
  // The message leads from scene file to object, component field, asset and cause, so an author
  // can find the bad entry.
  EXPECT_TRUE(
      log.Contains("scenes/m.json: Car: MeshFilter.sharedMesh: asset \"meshes/Car.fbx\" not loaded: "
                   "no loader reads .fbx files"));
}

}  // namespace
