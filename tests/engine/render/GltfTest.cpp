// The glTF loader on a small file written here with tinygltf's writer, and on broken files: each
// gives a clear error and no crash.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/GltfLoader.h"

namespace {

namespace fs = std::filesystem;

// Builds a small model in memory, writes it to a temporary folder and loads it back through
// engine::LoadGltf. AddAccessor appends one array to buffer 0 and returns its accessor index,
// which the primitives store, so the call order in TwoPrimitiveModel fixes the numbering that the
// broken cases rely on (0 quad positions, 1 normals, 3 indices). One test checks the converted
// mesh and materials. The other damages a new copy of the model for each case and expects an error
// with the reason and the path.
template <typename T>
int AddAccessor(tinygltf::Model& m, const std::vector<T>& data, int componentType, int type, int target) {
  tinygltf::Buffer& buffer = m.buffers[0];
  // Taken before the resize, so it is where this array starts. The padding below keeps each start
  // a multiple of 4, as float data needs.
  const size_t offset = buffer.data.size();
  buffer.data.resize(offset + data.size() * sizeof(T));
  std::memcpy(buffer.data.data() + offset, data.data(), data.size() * sizeof(T));
  while (buffer.data.size() % 4 != 0) buffer.data.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = offset;
  // The padding is left out: the view covers exactly the array's own bytes.
  view.byteLength = data.size() * sizeof(T);
  view.target = target;
  m.bufferViews.push_back(view);
  tinygltf::Accessor a;
  a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
  a.componentType = componentType;
  a.type = type;
  // Counts elements, not numbers: 12 floats as VEC3 give 4.
  a.count = data.size() / static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)));
  if (type == TINYGLTF_TYPE_VEC3) {  // writers must give min/max for positions
    // A loose box around the positions used here. The loaded bounds are expected to be tighter, so
    // they have to come from the vertices.
    a.minValues = {-10, -10, -10};
    a.maxValues = {10, 10, 10};
  }
  m.accessors.push_back(a);
  return static_cast<int>(m.accessors.size()) - 1;
}

// A quad (material 0) and a triangle (material 1) as two primitives of one mesh, on a node moved to
// (1, 2, 3).
tinygltf::Model TwoPrimitiveModel() {
  tinygltf::Model m;
  m.asset.version = "2.0";
  // AddAccessor indexes buffers[0], so the buffer must exist before the first call.
  m.buffers.resize(1);
  const int quadPos =
      AddAccessor<float>(m, {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                         TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  // These normals lie in the quad's plane instead of facing -z as its winding does. If the loader
  // recomputed them, the normal check would fail.
  const int quadNrm =
      AddAccessor<float>(m, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                         TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int quadUv = AddAccessor<float>(m, {0, 1, 0, 0, 1, 0, 1, 1}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                        TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
  const int quadIdx = AddAccessor<uint16_t>(m, {0, 1, 2, 0, 2, 3}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                            TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
  const int triPos = AddAccessor<float>(m, {0, 0, 5, 0, 2, 5, 2, 0, 5}, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                        TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
  tinygltf::Mesh mesh;
  mesh.name = "body";
  tinygltf::Primitive quad;
  quad.attributes = {{"POSITION", quadPos}, {"NORMAL", quadNrm}, {"TEXCOORD_0", quadUv}};
  quad.indices = quadIdx;
  quad.material = 0;
  quad.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Primitive tri;
  // No normals, and indices stays at tinygltf's default of -1, so the loader must supply both.
  tri.attributes = {{"POSITION", triPos}};
  tri.material = 1;
  tri.mode = TINYGLTF_MODE_TRIANGLES;
  mesh.primitives = {quad, tri};
  m.meshes.push_back(mesh);

  tinygltf::Material paint;
  paint.name = "paint";
  paint.pbrMetallicRoughness.baseColorFactor = {1.0, 0.0, 0.0, 1.0};
  paint.pbrMetallicRoughness.metallicFactor = 0.0;
  paint.pbrMetallicRoughness.roughnessFactor = 0.5;
  tinygltf::Material glass;
  glass.name = "glass";
  glass.alphaMode = "BLEND";
  glass.doubleSided = true;
  glass.emissiveFactor = {0.0, 1.0, 0.0};
  m.materials = {paint, glass};

  tinygltf::Node node;
  node.mesh = 0;
  node.translation = {1.0, 2.0, 3.0};
  m.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes = {0};
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  return m;
}

class GltfLoad : public ::testing::Test {
 protected:
  // The process id keeps test runs in parallel processes out of each other's folder.
  GltfLoad() : dir_(fs::path(::testing::TempDir()) / ("gltf-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~GltfLoad() override {
    // The error_code overload does not throw for file errors; an exception leaving a destructor
    // would end the whole run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const tinygltf::Model& m, const std::string& name) {
    const std::string path = (dir_ / name).string();
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers and ask for indented text, not binary, so each model is
    // one self-contained file.
    EXPECT_TRUE(writer.WriteGltfSceneToFile(&m, path, true, true, true, false));
    return path;
  }
  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(GltfLoad, PrimitivesBecomeSubMeshesInTheEngineFrame) {
  const std::string path = Write(TwoPrimitiveModel(), "car.gltf");
  auto result = engine::LoadGltf(path);
  ASSERT_TRUE(result) << result.Error();
  const engine::Mesh& mesh = *result->mesh;
  // 4 quad vertices, then 3 of the triangle, whose indices therefore start at 4.
  ASSERT_EQ(mesh.VertexCount(), 7u);
  ASSERT_EQ(mesh.SubMeshCount(), 2);
  // Node translation applied, then x mirrored into the left-handed frame.
  EXPECT_EQ(mesh.Vertices()[0], (engine::Vector3{-1, 2, 3}));
  EXPECT_EQ(mesh.Vertices()[2], (engine::Vector3{-2, 3, 3}));
  // The triangle's last corner: (2, 0, 5) + (1, 2, 3) = (3, 2, 8), then x changes sign.
  EXPECT_EQ(mesh.Vertices()[6], (engine::Vector3{-3, 2, 8}));
  // A direction: mirrored like the positions, but not moved by the node.
  EXPECT_EQ(mesh.Normals()[0], (engine::Vector3{-1, 0, 0}));
  EXPECT_EQ(mesh.Uvs()[0], (engine::Vector2{0, 1}));
  // Counter-clockwise in the file, clockwise here: the second and third index of each triangle swap.
  EXPECT_EQ(mesh.Triangles(0), (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(mesh.Triangles(1), (std::vector<uint32_t>{4, 6, 5}));  // no index list: in order
  // The triangle had no normals: worked out from the winding, it still faces -z as in the file
  // (a mirror in x does not turn a face that looks along z).
  EXPECT_EQ(mesh.Normals()[4], (engine::Vector3{0, 0, -1}));
  // In the file x runs from 1 to 3 after the move; mirroring swaps the ends, giving -3 to -1.
  EXPECT_EQ(mesh.GetBounds().Min(), (engine::Vector3{-3, 2, 3}));
  EXPECT_EQ(mesh.GetBounds().Max(), (engine::Vector3{-1, 4, 8}));

  ASSERT_EQ(result->subMeshMaterial, (std::vector<int>{0, 1}));
  ASSERT_EQ(result->materials.size(), 2u);
  EXPECT_EQ(result->materials[0].baseColor, engine::Color::Red());
  EXPECT_FLOAT_EQ(result->materials[0].roughness, 0.5f);
  EXPECT_FALSE(result->materials[0].transparent);
  EXPECT_TRUE(result->materials[1].transparent);
  EXPECT_TRUE(result->materials[1].doubleSided);
  // glTF's emissive factor has three components; alpha is filled with 1.
  EXPECT_EQ(result->materials[1].emission, (engine::Color{0, 1, 0, 1}));
  auto materials = engine::CreateGltfMaterials(result.Value());
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[1]->Name(), "glass");
  EXPECT_TRUE(materials[1]->transparent);
}

TEST_F(GltfLoad, BrokenFilesGiveAClearError) {
  struct Case {
    const char* what;
    std::string path;
    const char* expected;  // part of the error
  };
  std::vector<Case> cases;
  cases.push_back({"missing file", (dir_ / "nothing.gltf").string(), "no such file"});
  cases.push_back({"not JSON", WriteText("bad.gltf", "{ \"asset\": { \"version\": "), "bad.gltf"});
  {
    tinygltf::Model m = TwoPrimitiveModel();
    // 400 elements of 12 bytes need 4800 bytes, while the view holds 48.
    m.accessors[0].count = 400;  // reads far past its buffer view
    cases.push_back({"accessor past its data", Write(m, "long.gltf"), "accessor 0 reads"});
  }
  {
    tinygltf::Model m = TwoPrimitiveModel();
    // The model has only accessors 0 to 4.
    m.meshes[0].primitives[0].indices = 42;
    cases.push_back(
        {"index accessor that does not exist", Write(m, "noacc.gltf"), "indices accessor out of bounds"});
  }
  {
    tinygltf::Model m = TwoPrimitiveModel();
    const uint16_t bad[6] = {0, 1, 2, 0, 2, 9};
    const auto& view = m.bufferViews[static_cast<size_t>(m.accessors[3].bufferView)];
    // Same size as the original list, so only the last index changes, from 3 to 9.
    std::memcpy(m.buffers[0].data.data() + view.byteOffset, bad, sizeof(bad));
    cases.push_back({"index past the vertices", Write(m, "index.gltf"), "index 9 is past its 4 vertices"});
  }
  {
    tinygltf::Model m = TwoPrimitiveModel();
    auto& attributes = m.meshes[0].primitives[1].attributes;
    // The accessor itself stays valid and in use; only the attribute name is wrong.
    attributes["POSITON"] = attributes["POSITION"];  // a typo in an exporter
    attributes.erase("POSITION");
    cases.push_back({"no positions", Write(m, "nopos.gltf"), "has no POSITION"});
  }
  {
    tinygltf::Model m = TwoPrimitiveModel();
    // Four 2-vectors need 32 of the view's 48 bytes, so the range is still fine and only the type
    // can be refused.
    m.accessors[1].type = TINYGLTF_TYPE_VEC2;  // normals must be 3-vectors
    cases.push_back({"wrong element type", Write(m, "type.gltf"), "wrong element type"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = engine::LoadGltf(c.path);
    // Stops the test here, because the lines below read Error(), which needs a failed result.
    ASSERT_FALSE(result);
    EXPECT_NE(result.Error().find(c.expected), std::string::npos) << result.Error();
    EXPECT_NE(result.Error().find(c.path), std::string::npos) << result.Error();  // says which file
  }
}

}  // namespace
