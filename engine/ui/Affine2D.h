#pragma once
// A 2-D affine map (rotation, scale, translation): how a UI rectangle's own space lands in window
// pixels. x' = a x + c y + tx, y' = b x + d y + ty.
#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"

namespace engine {

struct Affine2D {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  static Affine2D Translation(Vector2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
  // Translation, then rotation by `degrees` counter-clockwise, then scale (applied to a point in that
  // order from the right: T * R * S).
  static Affine2D TRS(Vector2 t, float degrees, Vector2 s) {
    const float r = degrees * Mathf::Deg2Rad;
    const float cs = Mathf::Cos(r), sn = Mathf::Sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }

  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The inverse map; a collapsed one (zero scale) maps everything far away so nothing is hit.
  Vector2 Unapply(Vector2 p) const {
    const float det = a * d - b * c;
    if (Mathf::Abs(det) < 1e-12f) return {1e30f, 1e30f};
    const float x = p.x - tx, y = p.y - ty;
    return {(d * x - c * y) / det, (-b * x + a * y) / det};
  }

  friend Affine2D operator*(const Affine2D& m, const Affine2D& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
  }
  friend bool operator==(const Affine2D&, const Affine2D&) = default;
};

}  // namespace engine
