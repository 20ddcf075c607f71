// Image files from outside the game: only PNG is read, whatever the name says, and a header's size
// is checked against the cap before pixel memory is taken. A model whose image cannot be read keeps
// its mesh and its material's colour.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Texture.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

void PutBig32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Chunk(Bytes& b, const char* type, const Bytes& data) {
  PutBig32(b, static_cast<uint32_t>(data.size()));
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  PutBig32(b, Crc32(&b[start], b.size() - start));
}

// A PNG whose header claims `width` x `height` RGBA pixels, with a token of image data after it.
Bytes PngHeader(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBig32(ihdr, width);
  PutBig32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(b, "IHDR", ihdr);
  Chunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  Chunk(b, "IEND", {});
  return b;
}

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

void Append(void* context, void* data, int size) {
  auto& out = *static_cast<Bytes*>(context);
  out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes Encoded(int (*write)(stbi_write_func*, void*, int, int, int, const void*)) {
  const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
  Bytes out;
  write(Append, &out, 2, 2, 4, rgba);
  return out;
}

int WriteBmp(stbi_write_func* f, void* c, int w, int h, int n, const void* d) {
  return stbi_write_bmp_to_func(f, c, w, h, n, d);
}
int WriteTga(stbi_write_func* f, void* c, int w, int h, int n, const void* d) {
  return stbi_write_tga_to_func(f, c, w, h, n, d);
}

TEST(ImageFaults, OnlyPngIsReadWhateverTheFileIsNamed) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a BMP", Encoded(WriteBmp), "not a PNG file"},
      {"a TGA", Encoded(WriteTga), "not a PNG file"},
      // 10 bytes of GIF header asking for 65535 x 65535 pixels.
      {"a GIF header", {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF}, "not a PNG file"},
      {"a PNG of 100000 x 100000", PngHeader(100000, 100000), "larger than allowed"},
      {"a PNG of 8192 x 8192", PngHeader(8192, 8192), "larger than allowed"},
      {"a PNG of 9000 x 1", PngHeader(9000, 1), "larger than allowed"},
      {"a PNG cut inside its header", Cut(PngHeader(4, 4), 20), "PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    auto t = engine::Texture::LoadMemory(c.bytes.data(), c.bytes.size(), "textures/odd.png");
    ASSERT_FALSE(t);
    EXPECT_NE(t.Error().find("Texture \"textures/odd.png\" could not be read: "), std::string::npos)
        << t.Error();
    EXPECT_NE(t.Error().find(c.reason), std::string::npos) << t.Error();
  }
  // The same pixels as PNG are read.
  const Bytes png = Encoded([](stbi_write_func* f, void* c, int w, int h, int n, const void* d) {
    return stbi_write_png_to_func(f, c, w, h, n, d, w * n);
  });
  auto good = engine::Texture::LoadMemory(png.data(), png.size(), "textures/good.png");
  ASSERT_TRUE(good) << good.Error();
  EXPECT_EQ(good.Value()->Width(), 2);
  EXPECT_EQ(good.Value()->Pixels()[4 * 3], 9);
}

std::string Base64(const Bytes& in) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    const uint32_t n = (uint32_t{in[i]} << 16) | (i + 1 < in.size() ? uint32_t{in[i + 1]} << 8 : 0) |
                       (i + 2 < in.size() ? in[i + 2] : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// A triangle whose material names image 0, given by `image` (a JSON object); the buffer holds the
// positions, then `extra`.
std::string TexturedTriangle(const std::string& image, const Bytes& extra) {
  Bytes buffer;
  for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) {
    const auto* p = reinterpret_cast<const uint8_t*>(&f);
    buffer.insert(buffer.end(), p, p + 4);
  }
  buffer.insert(buffer.end(), extra.begin(), extra.end());
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1],
                                            "baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0}], "images": [)" +
         image + R"(],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "bufferViews": [{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 100000}],
    "buffers": [{"byteLength": )" +
         std::to_string(buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}]})";
}

// The mesh loads, the material keeps its colour and has no texture, the log names the model and the
// image: for an image in another format (a BMP as a data URI), and for one whose buffer view runs
// 100,000 bytes past its 36-byte buffer (tinygltf handed those bytes over unchecked).
TEST(ImageFaults, AModelWithAnUnreadableImageKeepsItsMeshAndColour) {
  const Bytes bmp = Encoded(WriteBmp);
  struct Case {
    const char* what;
    std::string gltf;
    const char* expected;
  };
  const Case cases[] = {
      {"a BMP", TexturedTriangle(R"({"uri": "data:image/png;base64,)" + Base64(bmp) + R"("})", {}),
       "image 0: not a PNG file; its materials keep their colour"},
      {"a buffer view past its buffer",
       TexturedTriangle(R"({"bufferView": 1, "mimeType": "image/png"})", bmp),
       "image 0: its buffer view runs past its buffer; its materials keep their colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / ("image-" + std::to_string(::getpid()) + ".gltf"))
            .string();
    std::ofstream(path) << c.gltf;
    engine::LogCapture log;
    auto model = engine::LoadGltf(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(model) << model.Error();
    EXPECT_EQ(model->mesh->VertexCount(), 3u);
    ASSERT_EQ(model->materials.size(), 1u);
    EXPECT_EQ(model->materials[0].baseColorTexture, -1);
    EXPECT_FLOAT_EQ(model->materials[0].baseColor.g, 0.5f);
    EXPECT_TRUE(model->textures.empty());
    EXPECT_TRUE(log.Contains("glTF \"" + path + "\": " + c.expected))
        << (log.Records().empty() ? "" : log.Records()[0].message);
  }
}

}  // namespace
