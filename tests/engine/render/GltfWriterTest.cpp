// The glTF writer against the loader: what it writes loads back as the same mesh, the file itself is
// in glTF's right-handed counter-clockwise convention, the bytes never change between runs, and
// meshes it cannot write are refused with the reason.
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/render/GltfLoader.h"
#include "engine/render/GltfWriter.h"

namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;

// Two sub-meshes one after the other: a quad facing -z (vertices 0-3), a vertex no triangle uses (4),
// and a slanted triangle (5-7) with its own normals. Values with no short binary form on purpose.
std::unique_ptr<engine::Mesh> TwoPartMesh() {
  auto mesh = std::make_unique<engine::Mesh>();
  mesh->SetName("part");
  const float s = 1.0f / std::sqrt(2.0f);
  mesh->SetVertices({{-0.3f, -0.7f, 0.1f},
                     {-0.3f, 0.7f, 0.1f},
                     {0.3f, 0.7f, 0.1f},
                     {0.3f, -0.7f, 0.1f},
                     {9.0f, 9.0f, 9.0f},
                     {1.1f, 0.0f, 2.0f},
                     {1.1f, 1.3f, 2.0f},
                     {2.4f, 0.0f, 3.3f}});
  mesh->SetNormals(
      {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {s, 0, -s}, {s, 0, -s}, {s, 0, -s}});
  mesh->SetUvs({{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0.5f, 0.5f}, {0.1f, 0.9f}, {0.1f, 0.2f}, {0.7f, 0.9f}});
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
  mesh->SetTriangles({5, 6, 7}, 1);
  mesh->RecalculateBounds();
  return mesh;
}

class GltfWrite : public ::testing::Test {
 protected:
  GltfWrite() : dir_(fs::path(::testing::TempDir()) / ("gltf-write-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~GltfWrite() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(GltfWrite, LoadsBackAsTheSameMeshEmbeddedOrBesideABinFile) {
  const auto mesh = TwoPartMesh();
  engine::GltfWriteOptions options;
  engine::GltfMaterial paint;
  paint.name = "paint";
  paint.baseColor = {0.7f, 0.05f, 0.02f, 1};
  paint.roughness = 0.3f;
  paint.metalness = 0.1f;
  engine::GltfMaterial glass;
  glass.name = "glass";
  glass.baseColor = {0.1f, 0.1f, 0.1f, 0.4f};
  glass.transparent = true;
  glass.doubleSided = true;
  glass.emission = {0, 0.5f, 0, 1};
  options.materials = {paint, glass};
  options.subMeshMaterial = {1, 0};

  for (const bool embed : {true, false}) {
    SCOPED_TRACE(embed ? "embedded" : ".bin beside");
    options.embedBuffer = embed;
    const std::string path = Path(embed ? "embedded.gltf" : "split.gltf");
    std::string error;
    ASSERT_TRUE(engine::WriteGltf(*mesh, path, error, options)) << error;
    EXPECT_EQ(fs::exists(Path("split.bin")), !embed);  // written with the second file only

    auto loaded = engine::LoadGltf(path);
    ASSERT_TRUE(loaded) << loaded.Error();
    const engine::Mesh& back = *loaded->mesh;
    // Sub-meshes in vertex order come back vertex for vertex, the unused vertex included.
    EXPECT_EQ(back.Vertices(), mesh->Vertices());
    EXPECT_EQ(back.Uvs(), mesh->Uvs());
    ASSERT_EQ(back.Normals().size(), mesh->Normals().size());
    for (size_t i = 0; i < back.Normals().size(); ++i) {
      EXPECT_NEAR(back.Normals()[i].x, mesh->Normals()[i].x, 1e-6f) << i;
      EXPECT_NEAR(back.Normals()[i].y, mesh->Normals()[i].y, 1e-6f) << i;
      EXPECT_NEAR(back.Normals()[i].z, mesh->Normals()[i].z, 1e-6f) << i;
    }
    ASSERT_EQ(back.SubMeshCount(), 2);
    EXPECT_EQ(back.Triangles(0), mesh->Triangles(0));
    EXPECT_EQ(back.Triangles(1), mesh->Triangles(1));

    EXPECT_EQ(loaded->subMeshMaterial, (std::vector<int>{1, 0}));
    ASSERT_EQ(loaded->materials.size(), 2u);
    EXPECT_EQ(loaded->materials[0].name, "paint");
    EXPECT_EQ(loaded->materials[0].baseColor, (engine::Color{0.7f, 0.05f, 0.02f, 1}));
    EXPECT_FLOAT_EQ(loaded->materials[0].roughness, 0.3f);
    EXPECT_FLOAT_EQ(loaded->materials[0].metalness, 0.1f);
    EXPECT_FALSE(loaded->materials[0].transparent);
    EXPECT_TRUE(loaded->materials[1].transparent);
    EXPECT_TRUE(loaded->materials[1].doubleSided);
    EXPECT_FLOAT_EQ(loaded->materials[1].baseColor.a, 0.4f);
    EXPECT_EQ(loaded->materials[1].emission, (engine::Color{0, 0.5f, 0, 1}));
  }
}

// Other tools read the file too: it must be plain glTF, right-handed with counter-clockwise fronts.
TEST_F(GltfWrite, FileIsMirroredInXWithCounterClockwiseTriangles) {
  const auto mesh = TwoPartMesh();
  const std::string path = Path("convention.gltf");
  std::string error;
  ASSERT_TRUE(engine::WriteGltf(*mesh, path, error)) << error;

  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadASCIIFromFile(&model, &err, &warn, path)) << err;
  ASSERT_EQ(model.meshes.size(), 1u);
  ASSERT_EQ(model.meshes[0].primitives.size(), 2u);
  const tinygltf::Primitive& quad = model.meshes[0].primitives[0];
  EXPECT_EQ(quad.material, -1);  // no materials given
  const auto read = [&](int accessor, size_t index, size_t width) {
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(accessor)];
    const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(a.bufferView)];
    const unsigned char* p = model.buffers[0].data.data() + v.byteOffset + a.byteOffset;
    float f = 0;
    std::memcpy(&f, p + index * width * 4, 4);
    return f;
  };
  // Vertex 3 of the quad, engine (0.3, -0.7, 0.1): x mirrored in the file.
  EXPECT_FLOAT_EQ(read(quad.attributes.at("POSITION"), 3, 3), -0.3f);
  // glTF asks for the box of each primitive's positions, in the file's frame: the triangle's engine
  // x 1.1..2.4 is -2.4..-1.1 there.
  const tinygltf::Primitive& tri = model.meshes[0].primitives[1];
  const tinygltf::Accessor& position = model.accessors[static_cast<size_t>(tri.attributes.at("POSITION"))];
  EXPECT_EQ(position.count, 3u);  // its own vertices only
  ASSERT_EQ(position.minValues.size(), 3u);
  ASSERT_EQ(position.maxValues.size(), 3u);
  EXPECT_FLOAT_EQ(static_cast<float>(position.minValues[0]), -2.4f);
  EXPECT_FLOAT_EQ(static_cast<float>(position.maxValues[0]), -1.1f);
  EXPECT_FLOAT_EQ(static_cast<float>(position.maxValues[1]), 1.3f);
  // Engine triangle (0, 1, 2) is written (0, 2, 1).
  const tinygltf::Accessor& idx = model.accessors[static_cast<size_t>(quad.indices)];
  ASSERT_EQ(idx.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(idx.bufferView)];
  uint16_t first[3];
  std::memcpy(first, model.buffers[0].data.data() + view.byteOffset + idx.byteOffset, sizeof(first));
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], 2);
  EXPECT_EQ(first[2], 1);
}

TEST_F(GltfWrite, VerticesSharedBetweenSubMeshesComeBackOncePerSubMesh) {
  engine::Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  mesh.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  mesh.SetSubMeshCount(2);
  mesh.SetTriangles({0, 1, 2}, 0);
  mesh.SetTriangles({0, 2, 3}, 1);  // shares 0 and 2 with the first
  const std::string path = Path("shared.gltf");
  std::string error;
  ASSERT_TRUE(engine::WriteGltf(mesh, path, error)) << error;
  auto loaded = engine::LoadGltf(path);
  ASSERT_TRUE(loaded) << loaded.Error();
  const engine::Mesh& back = *loaded->mesh;
  EXPECT_EQ(back.VertexCount(), 3u + 4u);  // 0..2 for the first, 0..3 for the second
  EXPECT_EQ(back.Triangles(0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(back.Triangles(1), (std::vector<uint32_t>{3, 5, 6}));
  // Same corners in the same order, wherever they landed.
  for (int s = 0; s < 2; ++s)
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(back.Vertices()[back.Triangles(s)[k]], mesh.Vertices()[mesh.Triangles(s)[k]])
          << s << " " << k;
  EXPECT_TRUE(back.Uvs().size() == back.VertexCount());  // none written: the loader fills zeros
}

TEST_F(GltfWrite, SameMeshGivesTheSameBytes) {
  const auto mesh = TwoPartMesh();
  std::string error;
  ASSERT_TRUE(engine::WriteGltf(*mesh, Path("a.gltf"), error)) << error;
  ASSERT_TRUE(engine::WriteGltf(*mesh, Path("b.gltf"), error)) << error;
  const std::string a = Bytes(Path("a.gltf"));
  EXPECT_GT(a.size(), 500u);
  EXPECT_EQ(a, Bytes(Path("b.gltf")));
}

TEST_F(GltfWrite, RefusesWhatItCannotWriteAndSaysWhy) {
  struct Case {
    const char* what;
    std::function<void(engine::Mesh&, engine::GltfWriteOptions&, std::string&)> change;
    const char* expect;  // part of the error
  };
  const std::vector<Case> cases = {
      // nothing at all
      {"empty mesh", [](engine::Mesh& m, auto&, auto&) { m.Clear(); }, "no triangles"},
      // glTF has no empty primitives, and dropping one would shift the material slots
      {"empty sub-mesh", [](engine::Mesh& m, auto&, auto&) { m.SetSubMeshCount(3); },
       "sub-mesh 2 has no triangles"},
      {"normals short",
       [](engine::Mesh& m, auto&, auto&) {
         m.SetNormals({{0, 1, 0}});
       },
       "1 normals for 8 vertices"},
      {"uvs short",
       [](engine::Mesh& m, auto&, auto&) {
         m.SetUvs({{0, 0}, {1, 1}});
       },
       "2 uvs for 8 vertices"},
      {"not a number",
       [](engine::Mesh& m, auto&, auto&) {
         auto v = m.Vertices();
         v[6].y = NAN;
         m.SetVertices(v);
       },
       "vertex 6 holds a value that is not a number"},
      {"missing material",
       [](engine::Mesh&, engine::GltfWriteOptions& o, auto&) {
         o.subMeshMaterial = {0, 2};
       },
       "sub-mesh 0 names material 0, which does not exist (0 materials)"},
      {"missing folder", [](engine::Mesh&, auto&, std::string& path) { path += ".d/inside/x.gltf"; },
       "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mesh = TwoPartMesh();
    engine::GltfWriteOptions options;
    std::string path = Path("refused.gltf");
    c.change(*mesh, options, path);
    std::string error;
    EXPECT_FALSE(engine::WriteGltf(*mesh, path, error, options));
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
  }
}

}  // namespace

// A model's buffers come from its own folder only: a name that climbs out of it, or a link inside it
// that points elsewhere, is refused with the reason, so a modded model cannot make the game read
// other files.
TEST_F(GltfWrite, BuffersOutsideTheModelsFolderAreRefused) {
  const auto mesh = TwoPartMesh();
  engine::GltfWriteOptions options;
  options.embedBuffer = false;
  fs::create_directories(dir_ / "model");
  std::string error;
  ASSERT_TRUE(engine::WriteGltf(*mesh, Path("model/part.gltf"), error, options)) << error;
  const std::string text = Bytes(Path("model/part.gltf"));
  ASSERT_NE(text.find("\"part.bin\""), std::string::npos);
  fs::copy_file(Path("model/part.bin"), Path("outside.bin"));
  fs::create_symlink(Path("outside.bin"), Path("model/link.bin"));

  struct Case {
    const char* uri;
    const char* expect;  // part of the error, or null when the model loads
  };
  for (const Case& c : {Case{"part.bin", nullptr}, Case{"../outside.bin", "outside the model's folder"},
                        Case{"link.bin", "outside the model's folder"}}) {
    SCOPED_TRACE(c.uri);
    std::string edited = text;
    edited.replace(edited.find("\"part.bin\""), 10, std::string("\"") + c.uri + "\"");
    std::ofstream(Path("model/edited.gltf"), std::ios::binary) << edited;
    auto loaded = engine::LoadGltf(Path("model/edited.gltf"));
    if (!c.expect) {
      EXPECT_TRUE(loaded) << loaded.Error();
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_NE(loaded.Error().find(c.expect), std::string::npos) << loaded.Error();
    }
  }
}
