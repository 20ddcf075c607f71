#pragma once
#include <cstddef>
#include <vector>

#include "damage/FalloffTable.h"
#include "engine/core/Vector3.h"

namespace Zavrin {

// A dented mesh's working vertices by coordinate (x, y and z arrays), in blocks of kBlock with a box
// per block. A dent skips every block whose box its sphere misses and runs over the others in loops
// of a fixed length the compiler vectorises; the packed vertex array the mesh takes is written back
// block by block. The last block is padded with copies of the last vertex, which receive the same
// changes and are never written back.
class VertexBlocks {
 public:
  static constexpr size_t kBlock = 64;

  // Takes the vertices whole (at start and after a repair). Allocates only when the count changes.
  void Assign(const std::vector<engine::Vector3>& verts);

  size_t Count() const { return count_; }
  size_t Blocks() const { return blocks_; }
  float* X(size_t block) { return x_.data() + block * kBlock; }
  float* Y(size_t block) { return y_.data() + block * kBlock; }
  float* Z(size_t block) { return z_.data() + block * kBlock; }

  // False when no vertex of the block can lie closer than sqrt(r2) to p. Rounding only ever brings
  // the box nearer than its vertices, so a vertex's own squared distance (the same formula, in the
  // same order) is never below this test's.
  bool Reaches(size_t block, engine::Vector3 p, float r2) const;
  // The block's box again after its vertices moved; NaN coordinates are left out.
  void Refit(size_t block);
  // The block's real vertices into the packed array.
  void Store(size_t block, engine::Vector3* verts) const;

  // A dent: every vertex v closer than sqrt(r2) to `centre` moves by
  //   step x (falloff(d^2 x (1 / r2)) x factor), factor = PerlinNoise(noiseSize x v.x, noiseSize x v.y)
  //   + 0.5 with noise, 1 without,
  // the others keep their bits. The moved blocks are written to `verts`; true if any vertex moved.
  bool Dent(engine::Vector3 centre, float r2, engine::Vector3 step, const FalloffTable& falloff,
            bool useNoise, float noiseSize, engine::Vector3* verts);

 private:
  size_t count_ = 0;
  size_t blocks_ = 0;
  std::vector<float> x_, y_, z_;
  std::vector<engine::Vector3> lo_, hi_;
  std::vector<char> nan_;  // per block: some coordinate in it is NaN
};

}  // namespace Zavrin
