#include "cargen/BodyGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace cargen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Evenly spread values from lo to hi with the cuts added; an even value that crowds a cut (closer
// than 40 % of the spacing) gives way to it.
std::vector<double> Lines(double lo, double hi, int count, std::vector<double> cuts) {
  cuts.push_back(lo);
  cuts.push_back(hi);
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> kept;
  for (double c : cuts)
    if (c >= lo && c <= hi && (kept.empty() || c - kept.back() > 1e-5)) kept.push_back(c);
  const double step = (hi - lo) / count;
  std::vector<double> out = kept;
  for (int i = 1; i < count; ++i) {
    const double v = lo + step * i;
    bool crowded = false;
    for (double c : kept) crowded = crowded || std::fabs(c - v) < 0.4 * step;
    if (!crowded) out.push_back(v);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

BodyGrid::BodyGrid(const BodySurface& surface, std::vector<double> zCuts, std::vector<double> phiCuts,
                   int rows, int halfColumns) {
  z_ = Lines(surface.RearZ(), surface.FrontZ(), rows, std::move(zCuts));
  const std::vector<double> right = Lines(-kPi / 2, kPi / 2, halfColumns, std::move(phiCuts));
  // Columns: the right half bottom to top, then the left half top to bottom (its mirror), without
  // repeating the top and leaving the bottom to the wrap.
  phi_ = right;
  std::vector<int> mirrorOf(right.size(), -1);
  for (int k = static_cast<int>(right.size()) - 2; k >= 1; --k) {
    phi_.push_back(kPi - right[static_cast<size_t>(k)]);
    mirrorOf.push_back(k);
  }
  const size_t cols = phi_.size();
  p_.resize(z_.size() * cols);
  n_.assign(z_.size() * cols, engine::Vector3{0, 0, 0});
  for (size_t i = 0; i < z_.size(); ++i) {
    for (size_t j = 0; j < cols; ++j) {
      if (mirrorOf[j] < 0) {
        p_[i * cols + j] = surface.Point(phi_[j], z_[i]);
      } else {
        const engine::Vector3 q = p_[i * cols + static_cast<size_t>(mirrorOf[j])];
        p_[i * cols + j] = {-q.x, q.y, q.z};
      }
    }
  }
  // Area-weighted normals over every cell; the winding is taken once from a roof cell so that the
  // cross product points out of the car, and holds for the whole grid.
  std::vector<std::array<double, 3>> acc(p_.size(), {0, 0, 0});
  for (int i = 0; i + 1 < Rows(); ++i) {
    for (int j = 0; j < Cols(); ++j) {
      const int j1 = (j + 1) % Cols();
      const engine::Vector3 a = P(i, j), b = P(i, j1), c = P(i + 1, j1), d = P(i + 1, j);
      const engine::Vector3 diag1 = c - a, diag2 = d - b;
      const engine::Vector3 face = engine::Vector3::Cross(diag2, diag1);
      const size_t corners[4] = {Index(i, j), Index(i, j1), Index(i + 1, j1), Index(i + 1, j)};
      for (size_t k : corners) {
        acc[k][0] += face.x;
        acc[k][1] += face.y;
        acc[k][2] += face.z;
      }
    }
  }
  // Settle the sign on the middle of the roof, where outward is plainly up.
  const size_t roof = Index(Rows() / 2, static_cast<int>(right.size()) - 1);
  const double sign = acc[roof][1] >= 0 ? 1.0 : -1.0;
  for (size_t k = 0; k < p_.size(); ++k) {
    const double x = acc[k][0] * sign, y = acc[k][1] * sign, z = acc[k][2] * sign;
    const double m = std::sqrt(x * x + y * y + z * z);
    n_[k] = m > 1e-20 ? engine::Vector3{static_cast<float>(x / m), static_cast<float>(y / m),
                                        static_cast<float>(z / m)}
                      : engine::Vector3{0, 0, p_[k].z >= 0 ? 1.0f : -1.0f};
  }
}

double BodyGrid::CellPhi(const GridCell& c) const {
  const double a = Phi(c.col);
  const double b = c.col + 1 < Cols() ? Phi(c.col + 1) : Phi(0) + 2 * kPi;
  return 0.5 * (a + b);
}

void BodyGrid::AddCells(const std::vector<GridCell>& cells, const engine::Vector3& origin, float lift,
                        std::vector<engine::Vector3>& vertices, std::vector<engine::Vector3>& normals,
                        std::vector<uint32_t>& triangles) const {
  std::map<size_t, uint32_t> local;  // ordered: the same cells always give the same vertex order
  const auto vertex = [&](int row, int col) {
    const size_t key = Index(row, col);
    auto it = local.find(key);
    if (it != local.end()) return it->second;
    const uint32_t index = static_cast<uint32_t>(vertices.size());
    vertices.push_back(P(row, col) + N(row, col) * lift - origin);
    normals.push_back(N(row, col));
    local.emplace(key, index);
    return index;
  };
  for (const GridCell& c : cells) {
    const int j1 = (c.col + 1) % Cols();
    const uint32_t a = vertex(c.row, c.col), b = vertex(c.row, j1), cc = vertex(c.row + 1, j1),
                   d = vertex(c.row + 1, c.col);
    const uint32_t quad[2][3] = {{a, b, cc}, {a, cc, d}};
    for (const auto& t : quad) {
      engine::Vector3 face =
          engine::Vector3::Cross(vertices[t[1]] - vertices[t[0]], vertices[t[2]] - vertices[t[0]]);
      if (face.SqrMagnitude() < 1e-14f) continue;  // a corner where the skin closes on itself
      const engine::Vector3 n = normals[t[0]] + normals[t[1]] + normals[t[2]];
      if (engine::Vector3::Dot(face, n) >= 0)
        triangles.insert(triangles.end(), {t[0], t[1], t[2]});
      else
        triangles.insert(triangles.end(), {t[0], t[2], t[1]});
    }
  }
}

}  // namespace cargen
