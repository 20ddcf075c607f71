/*
 * Turns a .gltf or .glb file into one engine mesh, with its textures and material descriptions.
 * LoadGltf checks the JSON depth, lets tinygltf parse through callbacks that confine file reads
 * and decode PNG images, then has Builder walk the node tree. Builder bakes each node's transform
 * into shared vertex arrays, pulling checked data through Reader and giving every triangle
 * primitive its own submesh. Errors in geometry stop the load with a message, while an unreadable
 * image only costs its materials their texture. CreateGltfMaterials is a separate later step that
 * makes engine materials from the result.
 */
#include "engine/render/GltfLoader.h"

// Images are decoded by PngDecoder, not by stb_image: the build sets TINYGLTF_NO_STB_IMAGE.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#include <fmt/format.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix4x4.h"
#include "engine/render/PngDecoder.h"

namespace engine {
namespace {

using Model = tinygltf::Model;

// Typed access to the model's raw buffers. It only refers to the model, which must outlive it, and
// `error` holds the message of the latest failure.
struct Reader {
  const Model& model;
  std::string error;

  // Always returns false, so a caller can record the reason and leave in a single return
  // statement.
  bool Fail(std::string message) {
    error = std::move(message);
    return false;
  }

  // Checks an accessor's view and buffer and returns where its elements are.
  bool Locate(int index, int type, const char* what, const unsigned char*& data, size_t& stride,
              size_t& count, int& componentType, bool& normalized) {
    // The checks follow the chain accessor, view, buffer, and each index is tested before it is
    // used, since the file supplies them all.
    if (index < 0 || index >= static_cast<int>(model.accessors.size()))
      return Fail(
          fmt::format("{}: accessor {} does not exist ({} accessors)", what, index, model.accessors.size()));
    const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse)
      return Fail(fmt::format("{}: accessor {} is sparse, which is not supported", what, index));
    // Callers read a fixed number of components per element, so the element type has to match
    // exactly.
    if (a.type != type) return Fail(fmt::format("{}: accessor {} has the wrong element type", what, index));
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size()))
      return Fail(fmt::format("{}: accessor {} names buffer view {}, which does not exist", what, index,
                              a.bufferView));
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
      return Fail(fmt::format("{}: buffer view {} names buffer {}, which does not exist", what, a.bufferView,
                              view.buffer));
    const tinygltf::Buffer& buffer = model.buffers[static_cast<size_t>(view.buffer)];
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (componentSize <= 0 || components <= 0)
      return Fail(
          fmt::format("{}: accessor {} has an unknown component type {}", what, index, a.componentType));
    const size_t element = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
    // A stride of 0 means tightly packed: float VEC3 elements then lie 12 bytes apart.
    stride = view.byteStride != 0 ? view.byteStride : element;
    if (stride < element)
      return Fail(fmt::format("{}: accessor {} has a stride shorter than its elements", what, index));
    if (view.byteOffset + view.byteLength > buffer.data.size())
      return Fail(fmt::format("{}: buffer view {} runs past the end of buffer {} ({} + {} > {} bytes)", what,
                              a.bufferView, view.buffer, view.byteOffset, view.byteLength,
                              buffer.data.size()));
    // The last element needs only its own bytes, not a full stride. Three 12-byte elements at
    // stride 16 from offset 0 need 2 * 16 + 12 = 44 bytes, not 48.
    const size_t needed = a.count == 0 ? 0 : a.byteOffset + stride * (a.count - 1) + element;
    if (needed > view.byteLength)
      return Fail(fmt::format("{}: accessor {} reads {} bytes from a buffer view of {} bytes", what, index,
                              needed, view.byteLength));
    data = buffer.data.data() + view.byteOffset + a.byteOffset;
    count = a.count;
    componentType = a.componentType;
    normalized = a.normalized;
    return true;
  }

  // Float vectors of `n` components (uvs may also be normalised bytes or shorts).
  bool ReadVectors(int index, int type, int n, const char* what, std::vector<float>& out) {
    const unsigned char* data = nullptr;
    size_t stride = 0, count = 0;
    int componentType = 0;
    bool normalized = false;
    if (!Locate(index, type, what, data, stride, count, componentType, normalized)) return false;
    // The output is flat: component k of element i sits at i * n + k, so the third VEC3 starts at
    // 6.
    out.resize(count * static_cast<size_t>(n));
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* e = data + i * stride;
      for (int k = 0; k < n; ++k) {
        float v = 0.0f;
        if (componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
          // Copied rather than cast, because the file does not guarantee that the address is
          // aligned for a float.
          std::memcpy(&v, e + k * 4, 4);
        } else if (normalized && componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
          // Normalised integers map their full range onto 0 to 1: a byte of 51 becomes 0.2. The
          // component type decides this, whichever attribute is being read.
          v = static_cast<float>(e[k]) / 255.0f;
        } else if (normalized && componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
          uint16_t s;
          std::memcpy(&s, e + k * 2, 2);
          v = static_cast<float>(s) / 65535.0f;
        } else {
          return Fail(fmt::format("{}: accessor {} must hold floats", what, index));
        }
        // A single NaN or infinity would spread into the bounds and the computed normals, so the
        // whole accessor is refused.
        if (!std::isfinite(v))
          return Fail(fmt::format("{}: accessor {} holds a value that is not a number", what, index));
        out[i * static_cast<size_t>(n) + static_cast<size_t>(k)] = v;
      }
    }
    return true;
  }

  // Widens 8, 16 or 32-bit indices to 32 bits. The values are not compared with a vertex count
  // here; AddMesh does that once it knows the count.
  bool ReadIndices(int index, const char* what, std::vector<uint32_t>& out) {
    const unsigned char* data = nullptr;
    size_t stride = 0, count = 0;
    int componentType = 0;
    bool normalized = false;
    if (!Locate(index, TINYGLTF_TYPE_SCALAR, what, data, stride, count, componentType, normalized))
      return false;
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const unsigned char* e = data + i * stride;
      switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          out[i] = e[0];
          break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, e, 2);
          out[i] = s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
          std::memcpy(&out[i], e, 4);
          break;
        default:
          return Fail(fmt::format("{}: index accessor {} must hold unsigned integers", what, index));
      }
    }
    return true;
  }
};

// Triangle lists from the primitive's mode (strips and fans unrolled).
bool ToTriangles(int mode, std::vector<uint32_t>& indices, std::string& error) {
  // A mode of -1 is one that was never set and counts as a triangle list. Lists stay as they are
  // but must divide by three.
  if (mode == -1 || mode == TINYGLTF_MODE_TRIANGLES) {
    if (indices.size() % 3 != 0) {
      error = fmt::format("{} indices do not make whole triangles", indices.size());
      return false;
    }
    return true;
  }
  std::vector<uint32_t> list;
  if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // Every second strip triangle has its last two corners swapped to keep one winding: 0 1 2 3
    // gives (0,1,2) and (1,3,2). Fewer than three indices give an empty list.
    for (size_t i = 2; i < indices.size(); ++i) {
      const bool odd = (i % 2) == 1;
      list.insert(list.end(),
                  {indices[i - 2], odd ? indices[i] : indices[i - 1], odd ? indices[i - 1] : indices[i]});
    }
  } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
    // All fan triangles share the first index: 0 1 2 3 gives (0,1,2) and (0,2,3).
    for (size_t i = 2; i < indices.size(); ++i)
      list.insert(list.end(), {indices[0], indices[i - 1], indices[i]});
  } else {
    error = fmt::format("primitive mode {} (points or lines) has no triangles", mode);
    return false;
  }
  indices = std::move(list);
  return true;
}

// The node's transform relative to its parent, still in the file's right-handed space; AddMesh
// mirrors x after the world transform. A full matrix wins over separate parts, and a missing part
// counts as identity.
Matrix4x4 NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Matrix4x4 m;
    // Copied in order, since both sides store the matrix column by column with the translation in
    // elements 12 to 14.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
    return m;
  }
  Vector3 t = Vector3::Zero(), s = Vector3::One();
  Quaternion r = Quaternion::Identity();
  if (node.translation.size() == 3)
    t = {static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]),
         static_cast<float>(node.translation[2])};
  if (node.rotation.size() == 4)
    r = {static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
         static_cast<float>(node.rotation[2]), static_cast<float>(node.rotation[3])};
  if (node.scale.size() == 3)
    s = {static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]),
         static_cast<float>(node.scale[2])};
  return Matrix4x4::TRS(t, r, s);
}

// Gathers all geometry of the scene. positions, normals and uvs grow in step, one entry each per
// vertex, and subMeshMaterial[i] belongs to subMeshes[i]. After a failure the arrays may be partly
// filled and should be dropped.
struct Builder {
  Reader reader;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<std::vector<uint32_t>> subMeshes;
  std::vector<int> subMeshMaterial;

  // Appends one copy of the mesh, transformed by `world`. A mesh named by two nodes is therefore
  // added twice, each time with its own vertices.
  bool AddMesh(int meshIndex, const Matrix4x4& world) {
    const Model& model = reader.model;
    if (meshIndex < 0 || meshIndex >= static_cast<int>(model.meshes.size()))
      return reader.Fail(fmt::format("a node names mesh {}, which does not exist", meshIndex));
    const tinygltf::Mesh& mesh = model.meshes[static_cast<size_t>(meshIndex)];
    // Normals go through the inverse transpose. The file's front faces are counter-clockwise, ours
    // clockwise: mirroring x keeps what the camera sees, so the index order turns round to keep the
    // same faces in front, unless a mirroring node has turned it already.
    const Matrix4x4 normalMatrix = world.Inverse().Transpose();
    // Only the upper 3x3 counts for handedness. A node scaled by (-1, 1, 1) has determinant -1, so
    // its triangles are already turned and keep their index order.
    const bool mirroredNode =
        Matrix4x4{world.m[0], world.m[1], world.m[2],  0, world.m[4], world.m[5], world.m[6], 0,
                  world.m[8], world.m[9], world.m[10], 0, 0,          0,          0,          1}
            .Determinant() < 0.0f;
    const bool flips = !mirroredNode;
    for (size_t p = 0; p < mesh.primitives.size(); ++p) {
      const tinygltf::Primitive& prim = mesh.primitives[p];
      const std::string what = fmt::format("mesh \"{}\" primitive {}", mesh.name, p);
      if (prim.mode == TINYGLTF_MODE_POINTS || prim.mode == TINYGLTF_MODE_LINE ||
          prim.mode == TINYGLTF_MODE_LINE_LOOP || prim.mode == TINYGLTF_MODE_LINE_STRIP)
        continue;  // nothing to fill
      auto position = prim.attributes.find("POSITION");
      if (position == prim.attributes.end()) return reader.Fail(what + ": has no POSITION attribute");
      std::vector<float> pos, nrm, uv;
      if (!reader.ReadVectors(position->second, TINYGLTF_TYPE_VEC3, 3, what.c_str(), pos)) return false;
      // Every other attribute must match this count, because the loop below reads them all with
      // the same i.
      const size_t count = pos.size() / 3;
      if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
        if (!reader.ReadVectors(n->second, TINYGLTF_TYPE_VEC3, 3, what.c_str(), nrm)) return false;
        if (nrm.size() != pos.size()) return reader.Fail(what + ": NORMAL and POSITION counts differ");
      }
      if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end()) {
        if (!reader.ReadVectors(t->second, TINYGLTF_TYPE_VEC2, 2, what.c_str(), uv)) return false;
        if (uv.size() / 2 != count) return reader.Fail(what + ": TEXCOORD_0 and POSITION counts differ");
      }
      std::vector<uint32_t> indices;
      if (prim.indices >= 0) {
        if (!reader.ReadIndices(prim.indices, what.c_str(), indices)) return false;
      } else {
        // Without indices the vertices are used in file order, as 0, 1, 2 and so on.
        indices.resize(count);
        for (size_t i = 0; i < count; ++i) indices[i] = static_cast<uint32_t>(i);
      }
      // Checked before `base` is added, while the indices still refer to this primitive alone;
      // past this point they are used to index the arrays directly.
      for (uint32_t i : indices)
        if (i >= count)
          return reader.Fail(fmt::format("{}: index {} is past its {} vertices", what, i, count));
      std::string error;
      if (!ToTriangles(prim.mode, indices, error)) return reader.Fail(what + ": " + error);
      // A negative index passes and is stored as it is: it means the primitive names no material.
      if (prim.material >= static_cast<int>(model.materials.size()))
        return reader.Fail(fmt::format("{}: material {} does not exist", what, prim.material));

      // Where this primitive's vertices begin in the shared arrays; its indices move up by this
      // amount.
      const uint32_t base = static_cast<uint32_t>(positions.size());
      for (size_t i = 0; i < count; ++i) {
        Vector3 v = world.MultiplyPoint3x4({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]});
        v.x = -v.x;  // right-handed file -> left-handed engine
        positions.push_back(v);
        if (!nrm.empty()) {
          Vector3 n = normalMatrix.MultiplyVector({nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]}).Normalized();
          n.x = -n.x;
          normals.push_back(n);
        } else {
          // A zero placeholder keeps the arrays in step and is the starting sum for the face
          // normals added below.
          normals.push_back(Vector3::Zero());
        }
        uvs.push_back(uv.empty() ? Vector2{0.0f, 0.0f} : Vector2{uv[i * 2], uv[i * 2 + 1]});
      }
      std::vector<uint32_t> tris(indices.size());
      for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // With base 10 and flips set, triangle (0,1,2) becomes (10,12,11); without flips it
        // becomes (10,11,12).
        tris[t] = base + indices[t];
        tris[t + 1] = base + (flips ? indices[t + 2] : indices[t + 1]);
        tris[t + 2] = base + (flips ? indices[t + 1] : indices[t + 2]);
      }
      if (nrm.empty()) {
        // No normals in the file: area-weighted face normals of this primitive, as Mesh does.
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
          const Vector3 a = positions[tris[t]], b = positions[tris[t + 1]], c = positions[tris[t + 2]];
          // The cross product's length is twice the triangle's area, so adding it unnormalised
          // lets large faces weigh more. It uses the mirrored positions and final index order, so
          // it needs no sign change of its own.
          const Vector3 n = Vector3::Cross(b - a, c - a);
          for (int k = 0; k < 3; ++k) normals[tris[t + static_cast<size_t>(k)]] += n;
        }
        // Starts at `base` so that normals of earlier primitives are left alone.
        for (size_t i = base; i < normals.size(); ++i) normals[i] = normals[i].Normalized();
      }
      subMeshes.push_back(std::move(tris));
      subMeshMaterial.push_back(prim.material);
    }
    return true;
  }

  // Walks the tree depth first, passing the accumulated world matrix down, and stops at the first
  // failure. A node reached through two parents is added once for each.
  bool AddNode(int index, const Matrix4x4& parent, int depth) {
    const Model& model = reader.model;
    if (index < 0 || index >= static_cast<int>(model.nodes.size()))
      return reader.Fail(fmt::format("node {} does not exist", index));
    // Roots have depth 0, so depth 64 still passes and 65 fails. This also ends the recursion when
    // nodes name each other in a circle.
    if (depth > 64) return reader.Fail("the node hierarchy is deeper than 64 levels (a cycle?)");
    const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
    // Parent on the left: a vertex goes through the node's own transform first, then its
    // ancestors'.
    const Matrix4x4 world = parent * NodeMatrix(node);
    if (node.mesh >= 0 && !AddMesh(node.mesh, world)) return false;
    for (int child : node.children)
      if (!AddNode(child, world, depth + 1)) return false;
    return true;
  }
};

// Missing colour channels become 1 and a missing alpha becomes `alpha`: {0.5} with alpha 1 gives
// (0.5, 1, 1, 1).
Color ColorFrom(const std::vector<double>& v, float alpha) {
  return {v.size() > 0 ? static_cast<float>(v[0]) : 1.0f, v.size() > 1 ? static_cast<float>(v[1]) : 1.0f,
          v.size() > 2 ? static_cast<float>(v[2]) : 1.0f, v.size() > 3 ? static_cast<float>(v[3]) : alpha};
}

// Files a model names beside itself (buffers, images): only inside the model's own folder, only
// regular files (a pipe would hang the load), and no larger than a model could need. A mod's
// "../../" cannot make the game read what lies elsewhere.
constexpr std::uintmax_t kMaxModelFile = std::uintmax_t{512} * 1024 * 1024;

// The folder that side files must lie in. `root` must have no trailing separator: that would add
// an empty last component which no file path matches.
struct ModelFolder {
  std::filesystem::path root;  // absolute and normal

  bool Holds(const std::string& name, std::string* why) const {
    std::error_code ec;
    // Resolves ".." and symbolic links before comparing, so the test applies to where the file
    // really is, not to how its name is spelled.
    const std::filesystem::path file = std::filesystem::weakly_canonical(name, ec);
    // Compares whole path components, not characters: a root of /mods/car does not hold
    // /mods/carpet/a.bin, although the text begins the same.
    const auto [end, at] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (ec || end != root.end()) {
      if (why) *why = "outside the model's folder";
      return false;
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
      if (why) *why = "not a file";
      return false;
    }
    // A file of exactly kMaxModelFile bytes is accepted; failing to learn the size counts as a
    // refusal.
    if (std::filesystem::file_size(file, ec) > kMaxModelFile || ec) {
      if (why) *why = "larger than a model's file may be";
      return false;
    }
    return true;
  }
};

// Any name that exists goes on to the read, which says why it is refused.
bool ModelFileExists(const std::string& name, void*) {
  std::error_code ec;
  return std::filesystem::exists(name, ec);
}

// Names are passed through unexpanded, so no variable or home shorthand in a model's file names is
// interpreted.
std::string ModelFilePath(const std::string& name, void*) { return name; }

// tinygltf's read callback. `folder` must point to the ModelFolder given to SetFsCallbacks, which
// has to live until loading ends. Messages carry only the file name, not its full path.
bool ReadModelFile(std::vector<unsigned char>* out, std::string* err, const std::string& name, void* folder) {
  std::string why;
  if (!static_cast<const ModelFolder*>(folder)->Holds(name, &why)) {
    if (err) *err += fmt::format("\"{}\": {}\n", std::filesystem::path(name).filename().string(), why);
    return false;
  }
  std::ifstream in(name, std::ios::binary);
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eof, which is the normal outcome; only a stream that stopped for
  // another reason is an error.
  if (!in.good() && !in.eof()) {
    if (err) *err += fmt::format("\"{}\": cannot be read\n", std::filesystem::path(name).filename().string());
    return false;
  }
  return true;
}

bool RefuseModelWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are never written while loading\n";
  return false;
}

// What the image callback sees: the model whose buffers the image bytes must lie in, and the
// reasons images could not be read (their materials keep their colour).
struct ImageContext {
  const Model* model = nullptr;
  std::vector<std::string> problems;
};

// Tells whether `size` bytes from `bytes` lie within a single buffer. Comparing with what remains
// avoids adding to an address: in a 100-byte buffer, 60 bytes from offset 40 pass and 61 do not.
bool InsideBuffers(const Model& model, const unsigned char* bytes, int size) {
  // As addresses: the pointer may be anywhere when the view is wrong.
  const auto at = reinterpret_cast<uintptr_t>(bytes);
  for (const tinygltf::Buffer& b : model.buffers) {
    const auto begin = reinterpret_cast<uintptr_t>(b.data.data());
    if (size >= 0 && at >= begin && at - begin <= b.data.size() &&
        static_cast<size_t>(size) <= b.data.size() - (at - begin))
      return true;
  }
  return false;
}

// tinygltf's image callback. It reports every problem through the context and still returns true,
// because false would make the whole model fail over one picture.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* /*err*/, std::string* /*warn*/,
                 int /*width*/, int /*height*/, const unsigned char* bytes, int size, void* user) {
  auto& context = *static_cast<ImageContext*>(user);
  // tinygltf hands over a buffer view's bytes without checking the view against its buffer.
  const bool fromFile = image->bufferView < 0;
  // Bytes that do not come from a buffer view are not part of the model's buffers, so this test
  // applies only to views.
  if (!fromFile && !InsideBuffers(*context.model, bytes, size)) {
    context.problems.push_back(fmt::format("image {}: its buffer view runs past its buffer", index));
    return true;
  }
  if (size < 0) {
    context.problems.push_back(fmt::format("image {}: no bytes", index));
    return true;
  }
  LoadResult<PngImage> decoded = DecodePng({bytes, static_cast<size_t>(size)});
  if (!decoded) {
    context.problems.push_back(fmt::format("image {}: {}", index, decoded.Error()));
    return true;  // the model loads; the image stays empty
  }
  PngImage& png = decoded.Value();
  image->width = png.width;
  image->height = png.height;
  // Four 8-bit channels is the format LoadGltf looks for before it makes a texture; an image that
  // failed above never gets these values here.
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(png.rgba);
  return true;
}

// Reads four bytes, lowest first, so `at + 3` must lie inside the string. The bytes 2C 01 00 00
// give 300. Going through unsigned char keeps bytes above 127 from being sign-extended.
uint32_t LittleU32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// The JSON of a .gltf, or the JSON chunk of a .glb when its header is whole (tinygltf refuses the rest).
std::string_view JsonPart(const std::string& bytes, bool binary) {
  if (!binary) return bytes;
  // A .glb starts with a 12-byte header and an 8-byte chunk header, so the JSON begins at byte 20
  // and its length is stored at byte 12.
  if (bytes.size() < 20) return {};
  const uint32_t length = LittleU32(bytes, 12);
  // The declared length is cut to what is there: 100 declared in a 70-byte file yields 50. The
  // view points into `bytes`, which must outlive it.
  return std::string_view(bytes).substr(20, std::min<size_t>(length, bytes.size() - 20));
}

}  // namespace

// Returns either a complete model or a message naming the file. The steps depend on their order:
// nesting is checked before parsing, the callbacks are set before loading, and geometry is built
// before the mesh is filled.
LoadResult<GltfModel> LoadGltf(const std::string& path) {
  using Result = LoadResult<GltfModel>;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return Result::Fail(fmt::format("glTF \"{}\": no such file", path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return Result::Fail(fmt::format("glTF \"{}\": cannot be read", path));
  std::string ext = std::filesystem::path(path).extension().string();
  // Lower-cased so that ".GLB" is also read as binary; any other extension is parsed as JSON text.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool binary = ext == ".glb";
  // tinygltf turns extras into values recursively: depth is checked before it parses.
  const std::string_view json = JsonPart(bytes, binary);
  if (const size_t deep = FindJsonTooDeep(json, kMaxJsonDepth, false); deep != std::string_view::npos)
    return Result::Fail(fmt::format("glTF \"{}\": {}: nested deeper than {} levels of lists and objects",
                                    path, JsonTextPlace(json, deep), kMaxJsonDepth));

  tinygltf::TinyGLTF loader;
  Model model;
  // Both this context and `folder` are handed to the loader by address, so they must stay alive
  // until the load call returns.
  ImageContext images{&model, {}};
  loader.SetImageLoader(DecodeImage, &images);
  std::string err, warn;
  const std::string baseDir = std::filesystem::path(path).parent_path().string();
  std::error_code folderError;
  ModelFolder folder{std::filesystem::weakly_canonical(std::filesystem::absolute(baseDir), folderError)};
  // A path ending in a separator has an empty last component, which would make Holds refuse every
  // file.
  if (folder.root.filename().empty()) folder.root = folder.root.parent_path();
  if (folderError) return Result::Fail(fmt::format("glTF \"{}\": its folder cannot be resolved", path));
  loader.SetFsCallbacks({ModelFileExists, ModelFilePath, ReadModelFile, RefuseModelWrite, &folder});
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // tinygltf takes the size as an unsigned int, so it is capped instead of wrapping round to a
  // small number.
  const auto size = static_cast<unsigned int>(std::min<size_t>(bytes.size(), UINT32_MAX));
  const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, size, baseDir)
                         : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), size, baseDir);
  // Logged before the result is looked at, so image problems are reported even when the load
  // itself fails.
  for (const std::string& problem : images.problems)
    log::Error("glTF \"{}\": {}; its materials keep their colour", path, problem);
  if (!ok) {
    // A failure with no error text falls back to the warnings, then to a fixed phrase, so the
    // message is never blank.
    if (err.empty()) err = warn.empty() ? "unreadable file" : warn;
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    return Result::Fail(fmt::format("glTF \"{}\": {}", path, err));
  }

  // The reader inside refers to `model`, which therefore has to outlive the builder.
  Builder b{Reader{model, {}}, {}, {}, {}, {}, {}};
  bool built = true;
  // Only one scene is loaded: the default if its index is valid, else the first. A file without
  // scenes gets each mesh once, untransformed.
  if (!model.scenes.empty()) {
    const int sceneIndex =
        model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
            ? model.defaultScene
            : 0;
    for (int node : model.scenes[static_cast<size_t>(sceneIndex)].nodes)
      if (!(built = b.AddNode(node, Matrix4x4::Identity(), 0))) break;
  } else {
    for (size_t m = 0; m < model.meshes.size() && built; ++m)
      built = b.AddMesh(static_cast<int>(m), Matrix4x4::Identity());
  }
  if (!built) return Result::Fail(fmt::format("glTF \"{}\": {}", path, b.reader.error));
  // Reached, for example, when the nodes hold no meshes or only points and lines, which AddMesh
  // skips.
  if (b.subMeshes.empty())
    return Result::Fail(fmt::format("glTF \"{}\": the scene holds no triangles", path));

  GltfModel out;
  out.mesh = std::make_unique<Mesh>();
  out.mesh->SetName(std::filesystem::path(path).stem().string());
  out.mesh->SetPath(path);
  out.mesh->SetVertices(b.positions);
  out.mesh->SetNormals(b.normals);
  out.mesh->SetUvs(b.uvs);
  out.mesh->SetSubMeshCount(static_cast<int>(b.subMeshes.size()));
  // The triangle lists are moved out, so b.subMeshes holds nothing useful after this loop.
  for (size_t s = 0; s < b.subMeshes.size(); ++s)
    out.mesh->SetTriangles(std::move(b.subMeshes[s]), static_cast<int>(s));
  out.mesh->RecalculateBounds();
  out.subMeshMaterial = std::move(b.subMeshMaterial);

  // Images that materials use become textures (decoded by tinygltf into RGBA8).
  std::vector<int> textureOfImage(model.images.size(), -1);
  // Materials keep the file's order, whether used or not, so the values in subMeshMaterial index
  // out.materials directly.
  for (const tinygltf::Material& m : model.materials) {
    GltfMaterial g;
    g.name = m.name;
    const auto& pbr = m.pbrMetallicRoughness;
    g.baseColor = ColorFrom(pbr.baseColorFactor, 1.0f);
    g.roughness = static_cast<float>(pbr.roughnessFactor);
    g.metalness = static_cast<float>(pbr.metallicFactor);
    g.emission = ColorFrom(m.emissiveFactor, 1.0f);
    // ColorFrom fills missing channels with 1, which would make a material without an emissive
    // factor glow white.
    if (m.emissiveFactor.size() < 3) g.emission = Color::Black();
    g.transparent = m.alphaMode == "BLEND";
    g.doubleSided = m.doubleSided;
    const int tex = pbr.baseColorTexture.index;
    // The material names a texture, which in turn names an image; a bad index at either step
    // leaves the material with its plain colour.
    if (tex >= 0 && tex < static_cast<int>(model.textures.size())) {
      const int source = model.textures[static_cast<size_t>(tex)].source;
      if (source >= 0 && source < static_cast<int>(model.images.size())) {
        const tinygltf::Image& image = model.images[static_cast<size_t>(source)];
        // Each image becomes a texture at most once: a second material naming it reuses the stored
        // index. An image that was not decoded fails the format tests and keeps -1.
        if (textureOfImage[static_cast<size_t>(source)] < 0 && image.bits == 8 && image.component == 4 &&
            !image.image.empty()) {
          auto t = std::make_unique<Texture>();
          t->SetName(image.name.empty() ? image.uri : image.name);
          if (t->SetPixels(image.width, image.height, image.image)) {
            // The index is taken before the push, so it is the place the new texture is about to
            // fill.
            textureOfImage[static_cast<size_t>(source)] = static_cast<int>(out.textures.size());
            out.textures.push_back(std::move(t));
          }
        }
        g.baseColorTexture = textureOfImage[static_cast<size_t>(source)];
      }
    }
    out.materials.push_back(std::move(g));
  }
  return Result::Ok(std::move(out));
}

// Makes one engine material per entry, in the same order, so submesh material indices stay valid
// for the returned list. Textures remain owned by `model`; a material receives only a pointer.
std::vector<std::unique_ptr<Material>> CreateGltfMaterials(const GltfModel& model) {
  std::vector<std::unique_ptr<Material>> out;
  for (const GltfMaterial& g : model.materials) {
    auto m = std::make_unique<Material>();
    m->SetName(g.name);
    m->baseColor = g.baseColor;
    m->roughness = g.roughness;
    m->metalness = g.metalness;
    m->emission = g.emission;
    m->transparent = g.transparent;
    m->doubleSided = g.doubleSided;
    // An index of -1 or one past the list leaves the material without a base colour texture.
    if (g.baseColorTexture >= 0 && g.baseColorTexture < static_cast<int>(model.textures.size()))
      m->baseColorTexture = model.textures[static_cast<size_t>(g.baseColorTexture)].get();
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace engine
