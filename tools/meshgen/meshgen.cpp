// Makes the generated meshes of assets/meshes: a unit cube and a wheel (a cylinder along x, radius 1,
// width 1: tyre tread and sidewalls as sub-mesh 0, a recessed rim as sub-mesh 1). Scenes scale them.
//   zavrin-meshgen <folder>      writes <folder>/Cube.gltf and <folder>/Wheel.gltf
// The output depends on nothing but this code, so every run writes the same bytes.
#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Mesh.h"
#include "engine/render/GltfWriter.h"
#include "engine/render/PrimitiveMeshes.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kSegments = 48;
constexpr double kPi = 3.14159265358979323846;
constexpr float kRimRadius = 0.62f;  // where the rubber ends
constexpr float kRimInset = 0.08f;   // how far the rim sits inside the sidewall

struct MeshBuilder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<std::vector<uint32_t>> subMeshes;

  void BeginSubMesh() { subMeshes.emplace_back(); }

  uint32_t Vertex(const Vector3& p, const Vector3& normal, const Vector2& t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }

  // Front faces are clockwise seen from outside, i.e. Cross(b - a, c - a) points along the normal;
  // each triangle is turned to agree with its first corner's normal.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (Vector3::Dot(face, n[a]) < 0) std::swap(b, c);
    subMeshes.back().insert(subMeshes.back().end(), {a, b, c});
  }

  std::unique_ptr<engine::Mesh> Finish(const char* name) {
    auto mesh = std::make_unique<engine::Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUvs(uv);
    mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
    for (size_t s = 0; s < subMeshes.size(); ++s) mesh->SetTriangles(subMeshes[s], static_cast<int>(s));
    mesh->RecalculateBounds();
    return mesh;
  }
};

// Unit direction in the y-z plane at segment k; computed in double so the bytes never depend on
// float rounding of the angle.
Vector3 Around(int k) {
  const double a = 2.0 * kPi * static_cast<double>(k % kSegments) / kSegments;
  return {0.0f, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// A tube of `radius` from x0 to x1; normals away from the axis, or towards it for the inside of a hole.
void Tube(MeshBuilder& b, float radius, float x0, float x1, bool inward) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int k = 0; k <= kSegments; ++k) {  // the seam repeats its column for the uv wrap
    const Vector3 d = Around(k);
    const Vector3 normal = inward ? -d : d;
    const float u = static_cast<float>(k) / kSegments;
    b.Vertex(Vector3{x0, 0, 0} + d * radius, normal, {u, 0.0f});
    b.Vertex(Vector3{x1, 0, 0} + d * radius, normal, {u, 1.0f});
  }
  for (uint32_t k = 0; k < kSegments; ++k) {
    const uint32_t a0 = first + 2 * k, a1 = a0 + 1, b0 = a0 + 2, b1 = a0 + 3;
    b.Triangle(a0, b0, a1);
    b.Triangle(a1, b0, b1);
  }
}

// Planar uvs on a side of the wheel: the whole wheel face maps to the unit square, v = 0 at the top.
Vector2 SideUv(const Vector3& p) { return {0.5f + 0.5f * p.z, 0.5f - 0.5f * p.y}; }

// A flat ring at x between two radii, facing +x (side 1) or -x (side -1).
void Ring(MeshBuilder& b, float x, float inner, float outer, float side) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  const Vector3 normal{side, 0, 0};
  for (int k = 0; k <= kSegments; ++k) {
    const Vector3 d = Around(k);
    const Vector3 pi = Vector3{x, 0, 0} + d * inner, po = Vector3{x, 0, 0} + d * outer;
    b.Vertex(pi, normal, SideUv(pi));
    b.Vertex(po, normal, SideUv(po));
  }
  for (uint32_t k = 0; k < kSegments; ++k) {
    const uint32_t i0 = first + 2 * k, o0 = i0 + 1, i1 = i0 + 2, o1 = i0 + 3;
    b.Triangle(i0, o0, i1);
    b.Triangle(i1, o0, o1);
  }
}

// A flat disc at x, a fan around its centre.
void Disc(MeshBuilder& b, float x, float radius, float side) {
  const Vector3 normal{side, 0, 0};
  const Vector3 centre{x, 0, 0};
  const uint32_t c = b.Vertex(centre, normal, SideUv(centre));
  for (int k = 0; k <= kSegments; ++k) {
    const Vector3 p = centre + Around(k) * radius;
    b.Vertex(p, normal, SideUv(p));
  }
  for (uint32_t k = 0; k < kSegments; ++k) b.Triangle(c, c + 1 + k, c + 2 + k);
}

std::unique_ptr<engine::Mesh> MakeWheel() {
  MeshBuilder b;
  b.BeginSubMesh();  // tyre
  Tube(b, 1.0f, -0.5f, 0.5f, false);
  Ring(b, 0.5f, kRimRadius, 1.0f, 1.0f);
  Ring(b, -0.5f, kRimRadius, 1.0f, -1.0f);
  b.BeginSubMesh();  // rim: the lip down from the sidewall, then the face
  Tube(b, kRimRadius, 0.5f - kRimInset, 0.5f, true);
  Tube(b, kRimRadius, -0.5f, -0.5f + kRimInset, true);
  Disc(b, 0.5f - kRimInset, kRimRadius, 1.0f);
  Disc(b, -0.5f + kRimInset, kRimRadius, -1.0f);
  return b.Finish("Wheel");
}

engine::GltfMaterial Named(const char* name, engine::Color color, float roughness, float metalness) {
  engine::GltfMaterial m;
  m.name = name;
  m.baseColor = color;
  m.roughness = roughness;
  m.metalness = metalness;
  return m;
}

bool Write(const engine::Mesh& mesh, const std::string& path, const engine::GltfWriteOptions& options) {
  std::string error;
  if (!engine::WriteGltf(mesh, path, error, options)) {
    fmt::print(stderr, "zavrin-meshgen: {}\n", error);
    return false;
  }
  fmt::print("{}: {} vertices, {} triangles, {} sub-meshes\n", path, mesh.VertexCount(),
             mesh.TriangleIndexCount() / 3, mesh.SubMeshCount());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: zavrin-meshgen <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];

  std::unique_ptr<engine::Mesh> cube = engine::PrimitiveMeshes::Box({1, 1, 1});
  cube->SetName("Cube");
  std::unique_ptr<engine::Mesh> wheel = MakeWheel();
  engine::GltfWriteOptions wheelOptions;
  wheelOptions.materials = {Named("Tyre", {0.02f, 0.02f, 0.02f, 1}, 0.9f, 0),
                            Named("Rim", {0.55f, 0.56f, 0.58f, 1}, 0.35f, 0.8f)};
  wheelOptions.subMeshMaterial = {0, 1};

  const bool ok =
      Write(*cube, folder + "/Cube.gltf", {}) && Write(*wheel, folder + "/Wheel.gltf", wheelOptions);
  return ok ? 0 : 1;
}
