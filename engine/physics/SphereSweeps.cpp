#include "engine/physics/SphereSweeps.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Earliest t in [0, 1] at which p + t d is within r of the point c.
bool SegmentSphere(const btVector3& p, const btVector3& d, const btVector3& c, float r, float& t) {
  const btVector3 m = p - c;
  const float a = d.dot(d), b = m.dot(d), cc = m.dot(m) - r * r;
  if (a < 1e-12f) return false;
  const float disc = b * b - a * cc;
  if (disc < 0) return false;
  const float hit = (-b - std::sqrt(disc)) / a;
  if (hit < 0 || hit > 1) return false;
  t = hit;
  return true;
}

// Earliest t in [0, 1] at which p + t d is within r of the segment from a to b, on its round side
// (the ends are the vertices' own tests).
bool SegmentEdge(const btVector3& p, const btVector3& d, const btVector3& a, const btVector3& b, float r,
                 float& t) {
  const btVector3 e = b - a, m = p - a;
  const float ee = e.dot(e), md = m.dot(e), nd = d.dot(e), dd = d.dot(d), mn = m.dot(d);
  const float qa = ee * dd - nd * nd;
  if (ee < 1e-12f || qa < 1e-12f * ee * dd) return false;  // a point, or moving along the edge
  const float qb = ee * mn - nd * md;
  const float qc = ee * (m.dot(m) - r * r) - md * md;
  const float disc = qb * qb - qa * qc;
  if (disc < 0) return false;
  const float hit = (-qb - std::sqrt(disc)) / qa;
  if (hit < 0 || hit > 1) return false;
  const float along = md + hit * nd;  // times |e|^2
  if (along < 0 || along > ee) return false;
  t = hit;
  return true;
}

// Earliest t in [0, 1] at which p + t d is within r of the segment from a to b: its round side or
// either end.
bool SegmentCapsule(const btVector3& p, const btVector3& d, const btVector3& a, const btVector3& b, float r,
                    float& t) {
  float best = 2, e;
  if (SegmentEdge(p, d, a, b, r, e)) best = e;
  if (SegmentSphere(p, d, a, r, e) && e < best) best = e;
  if (SegmentSphere(p, d, b, r, e) && e < best) best = e;
  if (best > 1) return false;
  t = best;
  return true;
}

// The point of the triangle nearest to p.
btVector3 NearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const float d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const float d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

struct MeshSweep : btTriangleCallback {
  btVector3 from, to;
  float r = 0;
  SphereSweepHit* hit = nullptr;
  bool any = false;
  void processTriangle(btVector3* triangle, int /*part*/, int index) override {
    any = SweepSphereTriangle(from, to, r, triangle, index, *hit) || any;
  }
};

}  // namespace

// A sphere of radius r swept from `from` to `to` against a box of half extents `h`, all in the box's
// frame: the exact rounded-box test, cheap enough to run per wheel per step. False when the sweep
// starts inside the rounded box (the caller asks Bullet instead) or misses.
bool SweepSphereBox(const btVector3& from, const btVector3& to, const btVector3& h, float r, float& t,
                    btVector3& normal, bool& startsInside) {
  startsInside = false;
  const btVector3 d = to - from;
  float enter = 0, leave = 1;
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    const float lo = -h[i] - r, hi = h[i] + r;
    if (std::fabs(d[i]) < 1e-9f) {
      if (from[i] < lo || from[i] > hi) return false;
      continue;
    }
    float t0 = (lo - from[i]) / d[i], t1 = (hi - from[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (enterAxis < 0) {
    startsInside = true;
    return false;
  }
  const btVector3 q = from + d * enter;
  int outside = 0;
  btVector3 corner;
  for (int i = 0; i < 3; ++i) {
    const bool out = q[i] < -h[i] || q[i] > h[i];
    outside += out ? 1 : 0;
    corner[i] = q[i] < 0 ? -h[i] : h[i];
  }
  if (outside <= 1) {  // a face
    t = enter;
    normal = btVector3(0, 0, 0);
    normal[enterAxis] = d[enterAxis] > 0 ? -1.0f : 1.0f;
    return true;
  }
  // Near an edge or a corner: the capsules along the edges that meet there.
  float best = 2;
  for (int axis = 0; axis < 3; ++axis) {
    const bool inside = q[axis] >= -h[axis] && q[axis] <= h[axis];
    if (outside == 2 && !inside) continue;  // only the edge along the axis q is inside of
    btVector3 a = corner, b = corner;
    a[axis] = -h[axis];
    b[axis] = h[axis];
    float e;
    if (SegmentCapsule(from, d, a, b, r, e) && e < best) best = e;
  }
  if (best > 1) return false;
  t = best;
  const btVector3 p = from + d * t;
  btVector3 nearest;
  for (int i = 0; i < 3; ++i) nearest[i] = std::clamp(p[i], -h[i], h[i]);
  normal = (p - nearest).length2() > 1e-12f ? (p - nearest).normalized() : btVector3(0, 1, 0);
  return true;
}

bool SweepSphereTriangle(const btVector3& from, const btVector3& to, float r, const btVector3* triangle,
                         int index, SphereSweepHit& hit) {
  const btVector3 &a = triangle[0], &b = triangle[1], &c = triangle[2];
  const btVector3 d = to - from;
  const btVector3 winding = (b - a).cross(c - a);
  const float area2 = winding.length2();
  if (area2 < 1e-20f) return false;  // degenerate
  btVector3 n = winding / std::sqrt(area2);
  float start = n.dot(from - a);
  if (start < 0) {  // either face: turn the normal towards the start
    n = -n;
    start = -start;
  }
  float t = 2;
  if (start <= r) {
    // Already within r of the plane: touching now if the nearest point is within r.
    const btVector3 nearest = NearestOnTriangle(from, a, b, c);
    if ((from - nearest).length2() <= r * r) t = 0;
  }
  if (t > 0) {
    // The face: where the sphere's front reaches the plane, if that point lies inside.
    const float closing = n.dot(d);
    if (closing < 0 && start > r) {
      const float face = (r - start) / closing;
      if (face <= 1) {
        const btVector3 q = from + d * face - n * r;
        const btVector3 e0 = (b - a).cross(q - a), e1 = (c - b).cross(q - b), e2 = (a - c).cross(q - c);
        if (e0.dot(winding) >= 0 && e1.dot(winding) >= 0 && e2.dot(winding) >= 0) t = face;
      }
    }
    if (t > 1) {
      // The edges and the corners.
      float e;
      if (SegmentEdge(from, d, a, b, r, e) && e < t) t = e;
      if (SegmentEdge(from, d, b, c, r, e) && e < t) t = e;
      if (SegmentEdge(from, d, c, a, r, e) && e < t) t = e;
      if (SegmentSphere(from, d, a, r, e) && e < t) t = e;
      if (SegmentSphere(from, d, b, r, e) && e < t) t = e;
      if (SegmentSphere(from, d, c, r, e) && e < t) t = e;
    }
  }
  if (t > 1 || t >= hit.fraction) return false;
  const btVector3 centre = from + d * t;
  const btVector3 away = centre - NearestOnTriangle(centre, a, b, c);
  hit.fraction = t;
  hit.normal = away.length2() > 1e-12f ? away.normalized() : n;
  hit.triangle = index;
  return true;
}

bool SweepSphereMesh(const btBvhTriangleMeshShape& mesh, const btVector3& from, const btVector3& to, float r,
                     SphereSweepHit& hit) {
  MeshSweep sweep;
  sweep.from = from;
  sweep.to = to;
  sweep.r = r;
  sweep.hit = &hit;
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  lo -= btVector3(r, r, r);
  hi += btVector3(r, r, r);
  mesh.processAllTriangles(&sweep, lo, hi);
  return sweep.any;
}

}  // namespace engine
