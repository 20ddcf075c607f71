#pragma once
// A sphere swept along a segment against boxes and triangle meshes, exactly and without Bullet's
// general convex cast: the wheels sweep one sphere per wheel per step, mostly against the ground.
// Everything is in the frame of the shape swept against.
#include <btBulletCollisionCommon.h>

namespace engine {

// Against a box of half extents `h`. False when the sweep misses or starts inside the rounded box
// (`startsInside`, for the caller to settle another way).
bool SweepSphereBox(const btVector3& from, const btVector3& to, const btVector3& h, float r, float& t,
                    btVector3& normal, bool& startsInside);

// The earliest touch of a sweep: its fraction of the way, the unit normal from the surface towards
// the sphere's centre, and the triangle it met (-1 for none).
struct SphereSweepHit {
  float fraction = 2;
  btVector3 normal{0, 1, 0};
  int triangle = -1;
};

// Against one triangle, either face. A sphere that already overlaps it touches at fraction 0.
// Keeps `hit` and returns false unless this touch is earlier.
bool SweepSphereTriangle(const btVector3& from, const btVector3& to, float r, const btVector3* triangle,
                         int index, SphereSweepHit& hit);

// Against the triangles of a mesh that lie in the box around the sweep (found through the mesh's
// bounding-volume tree).
bool SweepSphereMesh(const btBvhTriangleMeshShape& mesh, const btVector3& from, const btVector3& to, float r,
                     SphereSweepHit& hit);

}  // namespace engine
