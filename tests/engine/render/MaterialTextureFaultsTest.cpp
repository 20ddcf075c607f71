// A material whose picture is missing or cannot be decoded still loads: the log names the picture's
// file, the material has no texture and keeps its colour (and its tiling), so the surface draws in
// its plain colour and the scene goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/FileAssetStore.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTypes.h"

namespace {

namespace fs = std::filesystem;

TEST(MaterialTextureFaults, AMissingOrUndecodablePictureLeavesThePlainColour) {
  engine::RegisterRenderTypes();
  const fs::path root = fs::temp_directory_path() / ("zavrin-material-faults-" + std::to_string(::getpid()));
  fs::create_directories(root / "materials");
  fs::create_directories(root / "textures");
  std::ofstream(root / "textures/Garbage.png") << "not a picture at all";
  struct Case {
    const char* material;
    const char* picture;
  } cases[] = {{"Missing", "textures/Missing.png"}, {"Garbage", "textures/Garbage.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.material);
    std::ofstream(root / "materials" / (std::string(c.material) + ".json"))
        << R"({"type": "Material", "fields": {"baseColor": [0.15, 0.22, 0.07], "baseColorTexture": ")"
        << c.picture << R"(", "worldUvScale": 5}})";
    engine::LogCapture log;
    engine::FileAssetStore store(root.string());
    engine::Material* m = store.Load<engine::Material>(std::string("materials/") + c.material + ".json");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->baseColorTexture.Get(), nullptr);
    EXPECT_FLOAT_EQ(m->baseColor.g, 0.22f);
    EXPECT_FLOAT_EQ(m->worldUvScale, 5.0f);
    bool named = false;
    for (const auto& r : log.Records()) named = named || r.message.find(c.picture) != std::string::npos;
    EXPECT_TRUE(named) << "the log should name " << c.picture;
  }
  fs::remove_all(root);
}

}  // namespace
