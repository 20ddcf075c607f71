/*
 * Builds simple meshes by filling a Builder's vertex, normal, uv and index lists and then turning
 * them into a Mesh. The flat shapes are made of Face calls, each a grid of quads spanned by two
 * half-size vectors, while the sphere writes its own latitude and longitude grid into the same
 * lists. Each shape ends in Finish, which also computes the bounds.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <vector>

namespace engine {
namespace {

struct Builder {
  std::vector<Vector3> v;
  std::vector<Vector3> n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> t;

  // A face seen from outside: u points right and w up for a viewer looking at it.
  void Face(const Vector3& centre, const Vector3& u, const Vector3& w, const Vector3& normal, int divisions) {
    // Indices count from the vertices already present, so several faces can share one builder.
    const uint32_t base = static_cast<uint32_t>(v.size());
    const int d = divisions < 1 ? 1 : divisions;
    for (int j = 0; j <= d; ++j) {
      for (int i = 0; i <= d; ++i) {
        const float a = static_cast<float>(i) / static_cast<float>(d);
        const float b = static_cast<float>(j) / static_cast<float>(d);
        // Maps a and b from 0..1 to -1..1, which is why u and w are half sizes. The first vertex
        // is centre - u + w, the top left.
        v.push_back(centre + u * (a * 2.0f - 1.0f) + w * (1.0f - b * 2.0f));  // rows from the top
        n.push_back(normal);
        uv.push_back({a, b});
      }
    }
    const uint32_t row = static_cast<uint32_t>(d) + 1;
    for (int j = 0; j < d; ++j) {
      for (int i = 0; i < d; ++i) {
        // With one division and base 4, the corners are tl 4, tr 5, bl 6 and br 7, giving
        // triangles 6, 4, 5 and 6, 5, 7.
        const uint32_t tl = base + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
        const uint32_t tr = tl + 1, bl = tl + row, br = bl + 1;
        // bottom-left, top-left, top-right is clockwise on screen
        t.insert(t.end(), {bl, tl, tr, bl, tr, br});
      }
    }
  }

  std::unique_ptr<Mesh> Finish(const char* name) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUvs(uv);
    // The index list is moved out, so a builder can be finished only once.
    mesh->SetTriangles(std::move(t));
    mesh->RecalculateBounds();
    return mesh;
  }
};

}  // namespace

std::unique_ptr<Mesh> PrimitiveMeshes::Box(const Vector3& size) {
  Builder b;
  const Vector3 h = size * 0.5f;
  const Vector3 axes[6] = {Vector3::Right(), Vector3::Left(),    Vector3::Up(),
                           Vector3::Down(),  Vector3::Forward(), Vector3::Back()};
  for (const Vector3& normal : axes) {
    // Up for the viewer: world up, except on the top and bottom faces.
    const Vector3 w =
        Mathf::Abs(normal.y) > 0.5f ? Vector3::Forward() * (normal.y > 0 ? 1.0f : -1.0f) : Vector3::Up();
    // w must be perpendicular to the normal. World up would be parallel to it on the top and
    // bottom, and this product would be zero.
    const Vector3 u = Vector3::Cross(w, -normal);  // right for someone looking along -normal
    // For size {2, 4, 6} the right-hand face sits at x = 1 and reaches 2 up and 3 along z from its
    // centre.
    b.Face(Vector3::Scale(normal, h), Vector3::Scale(u, h), Vector3::Scale(w, h), normal, 1);
  }
  return b.Finish("Box");
}

std::unique_ptr<Mesh> PrimitiveMeshes::Plane(float width, float depth, int divisions) {
  Builder b;
  // Forward plays the part of up here, so uv v = 0 lies along the +z edge.
  b.Face(Vector3::Zero(), Vector3::Right() * (width * 0.5f), Vector3::Forward() * (depth * 0.5f),
         Vector3::Up(), divisions);
  return b.Finish("Plane");
}

std::unique_ptr<Mesh> PrimitiveMeshes::Quad(float width, float height) {
  Builder b;
  b.Face(Vector3::Zero(), Vector3::Right() * (width * 0.5f), Vector3::Up() * (height * 0.5f), Vector3::Back(),
         1);
  return b.Finish("Quad");
}

std::unique_ptr<Mesh> PrimitiveMeshes::Sphere(float radius, int segments, int rings) {
  Builder b;
  segments = segments < 3 ? 3 : segments;
  rings = rings < 2 ? 2 : rings;
  for (int r = 0; r <= rings; ++r) {
    const float lat = Mathf::PI * (0.5f - static_cast<float>(r) / static_cast<float>(rings));  // top first
    // Runs to segments inclusive: the last column repeats the first position with uv u = 1, so a
    // texture wraps without running backwards. The defaults of 24 and 16 give 25 * 17 = 425
    // vertices.
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      const Vector3 n{Mathf::Cos(lat) * Mathf::Sin(lon), Mathf::Sin(lat), Mathf::Cos(lat) * Mathf::Cos(lon)};
      b.v.push_back(n * radius);
      b.n.push_back(n);
      b.uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                      static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments) + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      const uint32_t c = a + row;
      // Seen from outside, east runs to the viewer's left; these two are clockwise on screen.
      b.t.insert(b.t.end(), {c, a + 1, a, c, c + 1, a + 1});
    }
  }
  return b.Finish("Sphere");
}

}  // namespace engine
