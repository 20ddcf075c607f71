/*
 * Turns a Mesh into a tinygltf model in memory and saves it as JSON. WriteGltf first checks the
 * mesh and its material slots, then asks VertexRanges which vertices go with which sub-mesh. For
 * each sub-mesh it mirrors and packs that range, rebases the indices and hands the arrays to
 * BufferBuilder, which appends them to one shared byte buffer and returns accessor indices for the
 * primitive. Materials, node and scene follow, and the disk is touched last, so a rejected mesh
 * leaves no file behind.
 */
#include "engine/render/GltfWriter.h"

#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#include <fmt/format.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {
namespace {

// Both ends belong to the range, so it holds last - first + 1 vertices and cannot express an empty
// one.
struct Range {
  uint32_t first = 0;
  uint32_t last = 0;  // inclusive
};

// Packs arrays into buffer 0 of the model, adding one view and one accessor per array. It keeps a
// reference, so the model must outlive it.
class BufferBuilder {
 public:
  explicit BufferBuilder(tinygltf::Model& model) : model_(model) { model_.buffers.resize(1); }

  // Appends the array and returns its accessor index. `data` is a flat list of components, so 12
  // floats added as VEC3 give an accessor count of 4.
  template <typename T>
  int Add(const std::vector<T>& data, int componentType, int type, int target) {
    std::vector<unsigned char>& bytes = model_.buffers[0].data;
    const size_t offset = bytes.size();
    bytes.resize(offset + data.size() * sizeof(T));
    std::memcpy(bytes.data() + offset, data.data(), data.size() * sizeof(T));
    while (bytes.size() % 4 != 0) bytes.push_back(0);  // every view starts 4-byte aligned
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = offset;
    // The length leaves out the padding: three 16-bit indices take 6 bytes, two zeros follow, and
    // the next view starts at offset 8.
    view.byteLength = data.size() * sizeof(T);
    view.target = target;
    model_.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    a.componentType = componentType;
    a.type = type;
    a.count =
        data.size() / static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(type)));
    model_.accessors.push_back(a);
    return static_cast<int>(model_.accessors.size()) - 1;
  }

  // The reference is good until the next Add, which may move the accessors in memory. Keep the
  // index instead.
  tinygltf::Accessor& Accessor(int index) { return model_.accessors[static_cast<size_t>(index)]; }

 private:
  tinygltf::Model& model_;
};

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Vertex ranges per sub-mesh. Sub-meshes that follow each other through the vertex list split the whole
// list between them (unused vertices stay with the sub-mesh before them), so it comes back unchanged;
// otherwise each takes the range its triangles span.
std::vector<Range> VertexRanges(const Mesh& mesh) {
  const int count = mesh.SubMeshCount();
  std::vector<Range> spans(static_cast<size_t>(count));
  for (int s = 0; s < count; ++s) {
    const std::vector<uint32_t>& t = mesh.Triangles(s);
    // Needs a sub-mesh with at least one triangle, as an empty list has no minimum to dereference.
    // WriteGltf rejects empty ones before it calls this.
    const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
    spans[static_cast<size_t>(s)] = {*lo, *hi};
  }
  bool ordered = true;
  // Strictly greater, because spans that touch share a vertex: 0..3 and 3..6 are not ordered, so
  // both keep their own span and vertex 3 is written twice.
  for (size_t s = 1; s < spans.size(); ++s) ordered = ordered && spans[s].first > spans[s - 1].last;
  if (!ordered) return spans;
  std::vector<Range> split(spans.size());
  for (size_t s = 0; s < spans.size(); ++s) {
    // With 12 vertices, spans 2..5 and 8..9 become 0..7 and 8..11: the first range reaches back to
    // 0, each range runs up to the next one's start, and the last ends at the final vertex.
    split[s].first = s == 0 ? 0 : spans[s].first;
    split[s].last =
        s + 1 < spans.size() ? spans[s + 1].first - 1 : static_cast<uint32_t>(mesh.VertexCount() - 1);
  }
  return split;
}

std::vector<double> ToDoubles(const Color& c, bool alpha) {
  std::vector<double> v = {c.r, c.g, c.b};
  if (alpha) v.push_back(c.a);
  return v;
}

// Base colour carries alpha as a fourth number, while glTF's emissive factor takes exactly three.
tinygltf::Material ToGltf(const GltfMaterial& m) {
  tinygltf::Material out;
  out.name = m.name;
  out.pbrMetallicRoughness.baseColorFactor = ToDoubles(m.baseColor, true);
  out.pbrMetallicRoughness.roughnessFactor = m.roughness;
  out.pbrMetallicRoughness.metallicFactor = m.metalness;
  out.emissiveFactor = ToDoubles(m.emission, false);
  out.alphaMode = m.transparent ? "BLEND" : "OPAQUE";
  out.doubleSided = m.doubleSided;
  return out;
}

}  // namespace

bool WriteGltf(const Mesh& mesh, const std::string& path, std::string& error,
               const GltfWriteOptions& options) {
  // Sets the message and yields false, so a check can report and leave in one return. `error` is
  // left untouched on success.
  const auto fail = [&](const std::string& why) {
    error = fmt::format("glTF \"{}\": {}", path, why);
    return false;
  };
  const size_t n = mesh.VertexCount();
  const std::vector<Vector3>& vertices = mesh.Vertices();
  const std::vector<Vector3>& normals = mesh.Normals();
  const std::vector<Vector2>& uvs = mesh.Uvs();
  if (n == 0 || mesh.TriangleIndexCount() == 0) return fail("the mesh has no triangles");
  // Triangle indices and Range are 32-bit, so vertex numbers have to fit in uint32_t.
  if (n > std::numeric_limits<uint32_t>::max()) return fail("the mesh has too many vertices");
  if (!normals.empty() && normals.size() != n)
    return fail(fmt::format("{} normals for {} vertices", normals.size(), n));
  if (!uvs.empty() && uvs.size() != n) return fail(fmt::format("{} uvs for {} vertices", uvs.size(), n));
  // JSON has no way to write NaN or infinity, and the position bounds end up there as numbers.
  for (size_t i = 0; i < n; ++i) {
    if (!Finite(vertices[i]) || (!normals.empty() && !Finite(normals[i])) ||
        (!uvs.empty() && !(std::isfinite(uvs[i].x) && std::isfinite(uvs[i].y))))
      return fail(fmt::format("vertex {} holds a value that is not a number", i));
  }
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    if (mesh.Triangles(s).empty())
      return fail(fmt::format("sub-mesh {} has no triangles (a glTF primitive cannot be empty)", s));
    const size_t slot = static_cast<size_t>(s);
    // Slots past the end of the list and negative values pass here; both become "no material"
    // further down.
    if (slot < options.subMeshMaterial.size() &&
        options.subMeshMaterial[slot] >= static_cast<int>(options.materials.size()))
      return fail(fmt::format("sub-mesh {} names material {}, which does not exist ({} materials)", s,
                              options.subMeshMaterial[slot], options.materials.size()));
  }

  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Zavrin GltfWriter";
  BufferBuilder buffer(model);
  tinygltf::Mesh out;
  out.name = mesh.Name();
  const std::vector<Range> ranges = VertexRanges(mesh);
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    const Range r = ranges[static_cast<size_t>(s)];
    const size_t count = static_cast<size_t>(r.last - r.first) + 1;
    std::vector<float> pos, nrm, uv;
    pos.reserve(count * 3);
    // Bounds start from the first vertex, already mirrored, so they match the stored values: x
    // from 1 to 3 in the engine gives -3 to -1 in the file.
    Vector3 lo{-vertices[r.first].x, vertices[r.first].y, vertices[r.first].z}, hi = lo;
    for (uint32_t i = r.first; i <= r.last; ++i) {
      // The engine is left-handed: glTF's x is our -x.
      const Vector3 v{-vertices[i].x, vertices[i].y, vertices[i].z};
      pos.insert(pos.end(), {v.x, v.y, v.z});
      lo = Vector3::Min(lo, v);
      hi = Vector3::Max(hi, v);
      if (!normals.empty()) nrm.insert(nrm.end(), {-normals[i].x, normals[i].y, normals[i].z});
      if (!uvs.empty()) uv.insert(uv.end(), {uvs[i].x, uvs[i].y});
    }
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    const int position =
        buffer.Add(pos, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    buffer.Accessor(position).minValues = {lo.x, lo.y, lo.z};  // glTF asks for the box of positions
    buffer.Accessor(position).maxValues = {hi.x, hi.y, hi.z};
    prim.attributes["POSITION"] = position;
    // An attribute the mesh lacks leaves its array empty and is left out of the primitive.
    if (!nrm.empty())
      prim.attributes["NORMAL"] =
          buffer.Add(nrm, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    if (!uv.empty())
      prim.attributes["TEXCOORD_0"] =
          buffer.Add(uv, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);

    // Clockwise (ours) to counter-clockwise (glTF's): the last two corners swap.
    const std::vector<uint32_t>& tris = mesh.Triangles(s);
    std::vector<uint32_t> indices(tris.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      // Indices become relative to the sub-mesh's own vertices: with r.first = 10, the triangle
      // 10, 11, 12 is written as 0, 2, 1.
      indices[t] = tris[t] - r.first;
      indices[t + 1] = tris[t + 2] - r.first;
      indices[t + 2] = tris[t + 1] - r.first;
    }
    // At 65535 vertices the highest index is 65534, so short indices never use 65535, which glTF
    // reserves as the primitive restart value.
    if (count <= std::numeric_limits<uint16_t>::max()) {
      const std::vector<uint16_t> shorts(indices.begin(), indices.end());
      prim.indices = buffer.Add(shorts, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    } else {
      prim.indices = buffer.Add(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    }
    const size_t slot = static_cast<size_t>(s);
    prim.material = slot < options.subMeshMaterial.size() ? std::max(options.subMeshMaterial[slot], -1) : -1;
    out.primitives.push_back(std::move(prim));
  }
  model.meshes.push_back(std::move(out));
  for (const GltfMaterial& m : options.materials) model.materials.push_back(ToGltf(m));

  // Scene, node and mesh are linked by index 0. The node keeps the identity transform, since the
  // mirroring is already in the vertices.
  tinygltf::Node node;
  node.mesh = 0;
  node.name = mesh.Name();
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes = {0};
  model.scenes.push_back(scene);
  model.defaultScene = 0;

  if (!options.embedBuffer) {
    // The name has no folder because glTF resolves it relative to the .gltf: "cars/van.gltf"
    // refers to "van.bin".
    model.buffers[0].uri = std::filesystem::path(path).stem().string() + ".bin";
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent path and goes to the current directory. With `ec`, a failed
  // lookup counts as a missing folder instead of throwing.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    return fail(fmt::format("the folder \"{}\" does not exist", folder.string()));
  tinygltf::TinyGLTF writer;
  // The flags after the path: images not embedded, buffer as the options say, indented JSON, no
  // binary container.
  if (!writer.WriteGltfSceneToFile(&model, path, false, options.embedBuffer, true, false))
    return fail("the file could not be written");
  return true;
}

}  // namespace engine
