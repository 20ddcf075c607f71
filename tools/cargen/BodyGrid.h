#pragma once
// The body skin sampled on a grid of sections (rows, along z) by angles around them (columns, phi
// from -pi/2 underneath, up the right side, over the roof and down the left). The cut lines of
// every panel, window and lamp are grid lines, so a part is a set of whole cells: the shell leaves
// them out and the part fills them with the very same vertices and normals, flush. The left half
// is the exact mirror of the right.
#include <memory>
#include <string>
#include <vector>

#include "cargen/BodySurface.h"
#include "engine/core/Mesh.h"
#include "engine/core/Vector3.h"

namespace cargen {

struct GridCell {
  int row = 0;  // between rows row and row + 1
  int col = 0;  // between columns col and col + 1 (the last one wraps to column 0)
};

class BodyGrid {
 public:
  // `zCuts` and `phiCuts` (right half, in [-pi/2, pi/2]) become grid lines; the others are spread
  // evenly, `rows` along the car and `halfColumns` over each half.
  BodyGrid(const BodySurface& surface, std::vector<double> zCuts, std::vector<double> phiCuts, int rows,
           int halfColumns);

  int Rows() const { return static_cast<int>(z_.size()); }
  int Cols() const { return static_cast<int>(phi_.size()); }
  double Z(int row) const { return z_[static_cast<size_t>(row)]; }
  double Phi(int col) const { return phi_[static_cast<size_t>(col)]; }
  double CellZ(const GridCell& c) const { return 0.5 * (Z(c.row) + Z(c.row + 1)); }
  double CellPhi(const GridCell& c) const;
  const engine::Vector3& P(int row, int col) const { return p_[Index(row, col)]; }
  const engine::Vector3& N(int row, int col) const { return n_[Index(row, col)]; }

  // The cells as one sub-mesh of `builder`-style mesh data: vertices relative to `origin`, pushed
  // `lift` metres out along their normals (lamps sit proud of the paint).
  void AddCells(const std::vector<GridCell>& cells, const engine::Vector3& origin, float lift,
                std::vector<engine::Vector3>& vertices, std::vector<engine::Vector3>& normals,
                std::vector<uint32_t>& triangles) const;

 private:
  size_t Index(int row, int col) const {
    return static_cast<size_t>(row) * phi_.size() + static_cast<size_t>(col);
  }

  std::vector<double> z_, phi_;
  std::vector<engine::Vector3> p_, n_;
};

}  // namespace cargen
