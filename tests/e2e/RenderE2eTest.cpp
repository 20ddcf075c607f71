// End-to-end checks of the real game binary under a virtual X display (Xvfb, Mesa's llvmpipe): it
// opens a window, renders built-in scenes with OpenGL and writes screenshots, which are checked by
// the mean colour of screen regions (thresholds, not exact pixels).
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/GameRunner.h"

namespace {

namespace fs = std::filesystem;
using test::GameBinary;
using test::GameRun;
using test::Image;
using test::LoadPng;
using test::RunGame;

float Brightness(const std::array<float, 3>& c) { return (c[0] + c[1] + c[2]) / 3.0f; }

class RenderE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ZAVRIN_REQUIRE_VIRTUAL_DISPLAY();
    ASSERT_FALSE(GameBinary().empty()) << "the zavrin binary was not found (set ZAVRIN_BIN)";
    dir_ = fs::path(::testing::TempDir()) / ("zavrin-e2e-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // Renders `frames` frames of a built-in scene at 640x360 and loads the last one; `extra` options
  // (--gles) go to the game, its output to `output` when asked.
  void Shot(const std::string& scene, int frames, Image& image, const std::string& extra = "",
            std::string* output = nullptr) {
    const std::string png =
        (dir_ / (scene + "-" + std::to_string(frames) + (extra.empty() ? "" : "-x") + ".png")).string();
    const GameRun run =
        RunGame("--quality High --scene builtin:" + scene + " --frames " + std::to_string(frames) +
                " --width 640 --height 360 --screenshot '" + png + "' " + extra);
    ASSERT_EQ(run.status, 0) << run.output;
    if (output) *output = run.output;
    ASSERT_TRUE(LoadPng(png, image));
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
  }
  fs::path dir_;
};

// The e2e scene from a camera at (0, 2, -6) looking at (0, 1, 0): horizon near row 140, the red box in
// the middle (x 258..382, rows 128..246), the spot pool around (495, 229), the lamp around (183, 103),
// the sign "ZAVRIN" in the sky at the top right.
TEST_F(RenderE2e, SceneShowsSkyAboveGroundBelowLitRedBoxAndSpotPool) {
  Image img;
  ASSERT_NO_FATAL_FAILURE(Shot("e2e", 3, img));
  const auto sky = img.Mean(0, 0, 300, 40);
  EXPECT_GT(sky[2], sky[0] + 0.1f) << "sky should be blue";
  EXPECT_GT(sky[2], 0.6f);
  const auto ground = img.Mean(0, 320, 640, 360);
  EXPECT_LT(ground[2] - ground[0], (sky[2] - sky[0]) * 0.5f) << "ground should be far less blue than the sky";
  EXPECT_GT(Brightness(ground), 0.15f);
  EXPECT_LT(Brightness(ground), Brightness(sky) - 0.1f) << "ground should be darker than the sky";
  const auto box = img.Mean(295, 150, 345, 220);
  EXPECT_GT(box[0], 0.4f) << "the box should be lit";
  EXPECT_GT(box[0], box[1] + 0.25f) << "and red";
  EXPECT_GT(box[0], box[2] + 0.25f);
  // The pool under the spot light against sunlit ground on the same rows, left of everything.
  const auto pool = img.Mean(480, 220, 510, 240);
  const auto plain = img.Mean(20, 220, 60, 240);
  EXPECT_GT(Brightness(pool), Brightness(plain) + 0.2f) << "the spot light should pool on the ground";
  // The black world-space sign in the sky (x 387..527, rows 22..55) darkens its patch of sky.
  const auto sign = img.Mean(390, 28, 525, 50);
  const auto skyBeside = img.Mean(390, 2, 525, 18);
  EXPECT_LT(Brightness(sign), Brightness(skyBeside) - 0.15f) << "the sign's text should be drawn";
}

// The phone's path: an OpenGL ES 3.0 context with the shaders compiled as "#version 300 es" draws the
// same picture as the desktop context, up to rendering noise.
TEST_F(RenderE2e, GlesContextDrawsTheSamePicture) {
  Image desktop, gles;
  std::string output;
  ASSERT_NO_FATAL_FAILURE(Shot("e2e", 3, desktop));
  ASSERT_NO_FATAL_FAILURE(Shot("e2e", 3, gles, "--gles", &output));
  EXPECT_NE(output.find("Renderer: OpenGL ES"), std::string::npos) << output;
  double sum = 0;
  for (size_t i = 0; i < desktop.rgb.size(); ++i) sum += std::abs(desktop.rgb[i] - gles.rgb[i]) / 255.0;
  EXPECT_LT(sum / static_cast<double>(desktop.rgb.size()), 0.01) << "mean difference per channel";
  const auto box = gles.Mean(295, 150, 345, 220);
  EXPECT_GT(box[0], box[1] + 0.25f) << "the lit red box";
  const auto sky = gles.Mean(0, 0, 300, 40);
  EXPECT_GT(sky[2], sky[0] + 0.1f) << "the blue sky";
}

TEST_F(RenderE2e, EmissionOverrideSwitchesTheLampColour) {
  Image off, on;
  ASSERT_NO_FATAL_FAILURE(Shot("e2e", 2, off));  // the switch happens in frame 3
  ASSERT_NO_FATAL_FAILURE(Shot("e2e", 3, on));
  const auto dark = off.Mean(176, 96, 192, 110);
  const auto lit = on.Mean(176, 96, 192, 110);
  EXPECT_LT(Brightness(dark), 0.35f);
  EXPECT_GT(lit[0], 0.85f);
  EXPECT_GT(lit[1], 0.7f);
  EXPECT_LT(lit[2], 0.6f);
  // Nothing else changed: the red box looks the same in both frames.
  EXPECT_NEAR(off.Mean(295, 150, 345, 220)[0], on.Mean(295, 150, 345, 220)[0], 0.02f);
}

TEST_F(RenderE2e, RendererBehindTheCameraIsNotVisibleOneInFrontIs) {
  const GameRun run =
      RunGame("--quality High --scene builtin:e2e --frames 1 --width 320 --height 180 --report");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("renderer \"Front\" visible=1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("renderer \"Behind\" visible=0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("renderer \"Red Box\" visible=1"), std::string::npos) << run.output;
}

// The bar (white, on black) is bent in frame 3 from x -0.3..0.3 to -3..-0.8: seen from 5 m with a
// 60 degree view that is columns 301..339 before and 133..270 after (rows 118..242).
TEST_F(RenderE2e, DeformedMeshShowsItsNewShapeInTheNextFrame) {
  Image before, after;
  ASSERT_NO_FATAL_FAILURE(Shot("e2e-deform", 2, before));
  ASSERT_NO_FATAL_FAILURE(Shot("e2e-deform", 3, after));
  const auto middleBefore = before.Mean(310, 150, 330, 210);
  const auto leftBefore = before.Mean(150, 150, 250, 210);
  const auto middleAfter = after.Mean(310, 150, 330, 210);
  const auto leftAfter = after.Mean(150, 150, 250, 210);
  EXPECT_GT(Brightness(middleBefore), 0.9f);
  EXPECT_LT(Brightness(leftBefore), 0.05f);
  EXPECT_LT(Brightness(middleAfter), 0.05f);
  EXPECT_GT(Brightness(leftAfter), 0.9f);
}

// A scene file from an assets folder: a glTF quad (written here) with a green emissive material, seen
// from (0, 0, -6). In the file the quad sits at x = +2 and faces -z with counter-clockwise triangles;
// loaded into the engine's left-handed frame it must land on the left half of the screen and face the
// camera (a wrong winding would be culled away, a missing mirror would put it on the right).
TEST_F(RenderE2e, SceneFileWithGltfMeshShowsItFrontFacingWhereTheFilePutsIt) {
  const fs::path assets = dir_ / "assets";
  fs::create_directories(assets / "meshes");
  fs::create_directories(assets / "materials");
  fs::create_directories(assets / "scenes");
  fs::create_directories(assets / "settings");
  fs::copy_file(fs::path(ZAVRIN_SOURCE_DIR) / "assets/settings/quality.json",
                assets / "settings/quality.json");

  tinygltf::Model m;
  m.asset.version = "2.0";
  const float positions[12] = {3, -1, 0, 1, -1, 0, 1, 1, 0, 3, 1, 0};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  tinygltf::Buffer buffer;
  buffer.data.resize(sizeof(positions) + sizeof(indices));
  std::memcpy(buffer.data.data(), positions, sizeof(positions));
  std::memcpy(buffer.data.data() + sizeof(positions), indices, sizeof(indices));
  m.buffers.push_back(buffer);
  tinygltf::BufferView pv, iv;
  pv.buffer = iv.buffer = 0;
  pv.byteLength = sizeof(positions);
  iv.byteOffset = sizeof(positions);
  iv.byteLength = sizeof(indices);
  m.bufferViews = {pv, iv};
  tinygltf::Accessor pa, ia;
  pa.bufferView = 0;
  pa.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  pa.type = TINYGLTF_TYPE_VEC3;
  pa.count = 4;
  pa.minValues = {1, -1, 0};
  pa.maxValues = {3, 1, 0};
  ia.bufferView = 1;
  ia.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  ia.type = TINYGLTF_TYPE_SCALAR;
  ia.count = 6;
  m.accessors = {pa, ia};
  tinygltf::Primitive prim;
  prim.attributes["POSITION"] = 0;
  prim.indices = 1;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.primitives.push_back(prim);
  m.meshes.push_back(mesh);
  tinygltf::Node node;
  node.mesh = 0;
  m.nodes.push_back(node);
  m.scenes.push_back({});
  m.scenes[0].nodes = {0};
  m.defaultScene = 0;
  tinygltf::TinyGLTF writer;
  ASSERT_TRUE(
      writer.WriteGltfSceneToFile(&m, (assets / "meshes/quad.gltf").string(), true, true, true, false));

  std::ofstream(assets / "materials/green.json")
      << R"({"type": "Material", "fields": {"baseColor": [0, 0, 0], "emission": [0, 1, 0]}})";
  std::ofstream(assets / "scenes/quad.json") << R"({
    "format": 1,
    "objects": [
      {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -6],
       "components": [{"type": "Camera", "fields": {"clear": "SolidColor", "backgroundColor": [0, 0, 0]}}]},
      {"name": "Quad", "components": [
        {"type": "MeshFilter", "fields": {"sharedMesh": "meshes/quad.gltf"}},
        {"type": "MeshRenderer", "fields": {"materials": ["materials/green.json"]}}]}
    ]})";

  const std::string png = (dir_ / "quad.png").string();
  const GameRun run = RunGame("--assets '" + assets.string() +
                              "' --scene scenes/quad.json --quality High --frames 2 --width 640 " +
                              "--height 360 --screenshot '" + png + "' --report");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("renderer \"Quad\" visible=1"), std::string::npos) << run.output;
  Image img;
  ASSERT_TRUE(LoadPng(png, img));
  // Engine x from -3 to -1 at 6 m: columns 320 + 320 * x / (6 tan 30 * 16/9) = 164..268.
  const auto quad = img.Mean(180, 150, 250, 210);
  const auto right = img.Mean(400, 150, 490, 210);
  EXPECT_GT(quad[1], 0.9f) << "the quad should show green on the left";
  EXPECT_LT(quad[0], 0.1f);
  EXPECT_LT(Brightness(right), 0.05f) << "and nothing on the right";
}

TEST_F(RenderE2e, UnknownSceneFailsWithAReason) {
  const GameRun run = RunGame("--scene builtin:nowhere --frames 1");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("no built-in scene \"nowhere\""), std::string::npos) << run.output;
}

}  // namespace
