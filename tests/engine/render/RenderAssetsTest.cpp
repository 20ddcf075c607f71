// Textures from PNG, the font atlas, debug lines and the type registration.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/FileAssetStore.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Debug.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

// Checks render assets and global registries without a scene or renderer. Image tests write small
// files to the temporary directory, load them back and compare sizes and bytes; the process id in
// most names keeps parallel runs apart. Failed loads are expected to return an error or null and
// leave a message that names the cause, which a log capture opened beforehand reads. Debug lines
// and the type registry are global, so those tests clear the list first or rely on registration
// being repeatable.
TEST(RenderTexture, ReadsPngAsRgbaAndRefusesOtherBytes) {
  const fs::path dir = fs::path(::testing::TempDir());
  const std::string png = (dir / ("tex-" + std::to_string(::getpid()) + ".png")).string();
  // 2x1 RGB: red then blue.
  const uint8_t rgb[6] = {255, 0, 0, 0, 0, 255};
  // The last argument is the row stride in bytes: 2 pixels of 3 channels make 6.
  ASSERT_TRUE(stbi_write_png(png.c_str(), 2, 1, 3, rgb, 6));
  auto loaded = engine::Texture::LoadFile(png);
  ASSERT_TRUE(loaded) << loaded.Error();
  const engine::Texture& t = *loaded.Value();
  EXPECT_EQ(t.Width(), 2);
  EXPECT_EQ(t.Height(), 1);
  // The file has no alpha channel, so the loader fills it with 255 and the 6 bytes become 8.
  EXPECT_EQ(t.Pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));

  const std::string junk = (dir / ("junk-" + std::to_string(::getpid()) + ".png")).string();
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadFile opens it.
  std::ofstream(junk) << "not an image";
  auto bad = engine::Texture::LoadFile(junk);
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.Error().find(junk), std::string::npos);
  EXPECT_FALSE(engine::Texture::LoadFile((dir / "missing.png").string()));
  fs::remove(png);
  fs::remove(junk);

  engine::LogCapture log;
  engine::Texture wrong;
  // A 2x2 RGBA image needs 2 * 2 * 4 = 16 bytes; this is one short.
  EXPECT_FALSE(wrong.SetPixels(2, 2, std::vector<uint8_t>(15)));
  EXPECT_TRUE(log.Contains("do not make a 2x2 RGBA image"));
}

TEST(RenderTexture, FileStoreLoadsImagesThroughTheRenderLoaders) {
  engine::RegisterRenderTypes();
  const fs::path root = fs::path(::testing::TempDir()) / ("store-" + std::to_string(::getpid()));
  fs::create_directories(root / "textures");
  const uint8_t rgba[4 * 4 * 4] = {};
  ASSERT_TRUE(stbi_write_png((root / "textures/black.png").c_str(), 4, 4, 4, rgba, 16));
  std::ofstream(root / "textures/broken.png") << "PNG? no";
  {
    // The inner block destroys the store before its directory is removed. The texture pointer is
    // only used inside it.
    engine::FileAssetStore store(root.string());
    engine::Texture* t = store.Load<engine::Texture>("textures/black.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 4);
    EXPECT_EQ(t->Pixels().size(), 64u);
    engine::LogCapture log;
    // A file that exists but does not decode gives null and a log entry with its path, not a blank
    // texture.
    EXPECT_EQ(store.Load<engine::Texture>("textures/broken.png"), nullptr);
    EXPECT_TRUE(log.Contains("textures/broken.png"));
  }
  fs::remove_all(root);
}

TEST(RenderFont, AtlasHasLatin1GlyphsAndMeasuresLines) {
  auto font = engine::FontAtlas::Load(engine::FontAtlas::DefaultFontPath(), 32.0f);
  ASSERT_NE(font, nullptr) << "DejaVu Sans comes with fonts-dejavu-core (scripts/setup)";
  // The atlas holds one byte per pixel, unlike the four of a Texture.
  EXPECT_EQ(font->Pixels().size(), static_cast<size_t>(font->Width() * font->Height()));
  const engine::FontAtlas::Glyph* a = font->Find('A');
  const engine::FontAtlas::Glyph* e = font->Find(0xE9);  // e acute
  ASSERT_NE(a, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(font->Find(0x4E2D), nullptr);  // outside Latin-1
  EXPECT_GT(a->advance, 0.0f);
  EXPECT_LT(a->u0, a->u1);
  const engine::Vector2 one = font->Measure("AA");
  // The width is the plain sum of advances, with no kerning between the letters.
  EXPECT_FLOAT_EQ(one.x, 2.0f * a->advance);
  EXPECT_FLOAT_EQ(one.y, font->LineHeight());
  // The width is that of the widest line and the height counts lines. Each pair C3 A9 decodes to
  // E9 (3 * 64 + 41 = 233); measuring bytes instead would give six glyphs, not three.
  const engine::Vector2 two = font->Measure("A\n\xC3\xA9\xC3\xA9\xC3\xA9");  // UTF-8 e acute, three times
  EXPECT_FLOAT_EQ(two.x, 3.0f * e->advance);
  EXPECT_FLOAT_EQ(two.y, 2.0f * font->LineHeight());

  size_t i = 0;
  // A lead byte without its continuation yields the replacement character and still moves the
  // index by one, so a loop over damaged text comes to an end.
  EXPECT_EQ(engine::FontAtlas::NextCodepoint("\xC3", i), 0xFFFDu);  // cut short
  EXPECT_EQ(i, 1u);

  engine::LogCapture log;
  EXPECT_EQ(engine::FontAtlas::Load("/no/such/font.ttf", 32.0f), nullptr);
  EXPECT_TRUE(log.Contains("could not be opened"));
}

TEST(RenderDebug, LinesLastTheirDurationAndZeroMeansOneFrame) {
  // The line list is global, so lines left by another test would upset the counts.
  engine::Debug::Clear();
  engine::Debug::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::Red());
  engine::Debug::DrawRay({0, 0, 0}, {0, 2, 0}, engine::Color::Green(), 0.5f);
  ASSERT_EQ(engine::Debug::LineCount(), 2u);
  // A ray is kept as an ordinary line in the same list, in the order of the calls.
  EXPECT_EQ(engine::Debug::Lines()[1].to, (engine::Vector3{0, 2, 0}));
  engine::Debug::EndFrame(0.2f);
  EXPECT_EQ(engine::Debug::LineCount(), 1u);  // the one-frame line has been shown
  engine::Debug::EndFrame(0.2f);
  EXPECT_EQ(engine::Debug::LineCount(), 1u);
  // The ray had 0.5 s: 0.3 is left after the first frame, 0.1 after the second, and this one uses
  // it up.
  engine::Debug::EndFrame(0.2f);
  EXPECT_EQ(engine::Debug::LineCount(), 0u);
}

TEST(RenderTypes, ComponentsAndAssetsAreRegisteredWithTheirFields) {
  engine::RegisterRenderTypes();
  engine::RegisterRenderTypes();  // twice is harmless
  const auto& types = engine::TypeRegistry::Global();
  // Types are looked up by string, so a forgotten registration would still compile and only shows
  // at run time.
  for (const char* name : {"MeshRenderer", "Camera", "Light", "ParticleSystem", "TrailRenderer", "WorldText",
                           "Material", "Texture", "FreeCamera"})
    EXPECT_NE(types.Find(name), nullptr) << name;
  const engine::TypeInfo* light = types.Find("Light");
  ASSERT_NE(light, nullptr);
  EXPECT_NE(light->FindField("spotAngle"), nullptr);
  EXPECT_NE(types.Find("Material")->FindField("emission"), nullptr);
  EXPECT_NE(types.Find("MeshRenderer")->FindField("materials"), nullptr);
}

}  // namespace
