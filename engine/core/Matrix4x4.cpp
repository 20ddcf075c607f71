/*
 * Builds, inverts and applies transforms and projections. Rotate and LookAt go through TRS, while
 * Determinant and Inverse share one set of 2x2 minors. Perspective makes clip w depend on depth,
 * which is why MultiplyPoint divides by w. Failure shows only in the result: a rejected projection
 * gives the identity and a singular inverse gives the zero matrix.
 */
#include "engine/core/Matrix4x4.h"

#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The 2x2 minors of the top two rows (s) and bottom two rows (c) that both the determinant and the
// adjugate are built from; in double so near-singular transforms keep their digits.
struct Minors {
  // Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23; the formulas below rely
  // on that order.
  double s[6];
  double c[6];
};

Minors ComputeMinors(const Matrix4x4& a) {
  auto e = [&a](int r, int c) { return static_cast<double>(a(r, c)); };
  Minors k;
  k.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  k.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  k.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  k.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  k.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  k.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  k.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  k.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  k.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  k.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  k.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  k.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  return k;
}

// Laplace expansion over the top two rows: each s meets the c of the two remaining columns, so the
// paired indices add up to 5. For Scale(2, 3, 4) only s[0] = 6 and c[5] = 4 are non-zero, giving
// 24.
double DeterminantFromMinors(const Minors& k) {
  return k.s[0] * k.c[5] - k.s[1] * k.c[4] + k.s[2] * k.c[3] + k.s[3] * k.c[2] - k.s[4] * k.c[1] +
         k.s[5] * k.c[0];
}

}  // namespace

// Columns 2 and 1 are the images of the z and y axes. Column 0 is not read, so a negative x scale
// leaves no trace in the result.
Quaternion Matrix4x4::Rotation() const {
  return Quaternion::LookRotation(GetColumn(2).XYZ(), GetColumn(1).XYZ());
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
  Matrix4x4 t;
  t.m[12] = v.x;
  t.m[13] = v.y;
  t.m[14] = v.z;
  return t;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::Zero(), q, Vector3::One()); }

Matrix4x4 Matrix4x4::Scale(Vector3 v) {
  Matrix4x4 s;
  s.m[0] = v.x;
  s.m[5] = v.y;
  s.m[10] = v.z;
  return s;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  // The products below form a pure rotation only for a unit quaternion. A quarter turn about y has
  // y = w = 0.707, so yy = wy = 0.5: column 0 becomes (0, 0, -1) and column 2 becomes (1, 0, 0).
  const Quaternion q = rotation.Normalized();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Matrix4x4 t;
  // Each column is a rotated basis axis times its scale.
  t.SetColumn(0, Vector4{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f} * scale.x);
  t.SetColumn(1, Vector4{2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f} * scale.y);
  t.SetColumn(2, Vector4{2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f} * scale.z);
  t.SetColumn(3, Vector4::Point(position));
  return t;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
  return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::One());
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  // The comparisons are negated so that a NaN argument fails them too.
  if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f) || !(aspect > 0.0f) || !(zNear > 0.0f) ||
      !(zFar > zNear)) {
    log::Error("Matrix4x4::Perspective: invalid fov {} aspect {} near {} far {}", fovYDegrees, aspect, zNear,
               zFar);
    return Identity();
  }
  // Cotangent of half the field of view: 90 degrees gives f = 1, so a point with y = z lands on
  // the top edge, NDC y = 1.
  const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
  const float depth = zFar - zNear;
  Matrix4x4 p = Zero();
  p(0, 0) = f / aspect;
  p(1, 1) = f;
  // Clip w is the view-space z (the camera looks along +z), so near maps to -1 and far to +1.
  p(2, 2) = (zFar + zNear) / depth;
  // With near 1 and far 3 the two depth terms are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3
  // gives 3 / 3 = 1.
  p(2, 3) = -2.0f * zFar * zNear / depth;
  p(3, 2) = 1.0f;
  return p;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  // Each extent is a divisor below, so only equal bounds are refused; a reversed pair is accepted
  // and flips its axis.
  if (left == right || bottom == top || zNear == zFar) {
    log::Error("Matrix4x4::Ortho: empty box x [{}, {}] y [{}, {}] z [{}, {}]", left, right, bottom, top,
               zNear, zFar);
    return Identity();
  }
  // Starting from the identity keeps the bottom row at 0, 0, 0, 1, so w passes through unchanged.
  Matrix4x4 o;
  o(0, 0) = 2.0f / (right - left);
  o(1, 1) = 2.0f / (top - bottom);
  o(2, 2) = 2.0f / (zFar - zNear);  // +z is into the screen, as in NDC
  // The offsets centre the box: x from 0 to 10 has scale 0.2 and offset -1, so 0 maps to -1 and 10
  // to 1.
  o(0, 3) = -(right + left) / (right - left);
  o(1, 3) = -(top + bottom) / (top - bottom);
  o(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return o;
}

float Matrix4x4::Determinant() const {
  return static_cast<float>(DeterminantFromMinors(ComputeMinors(*this)));
}

Matrix4x4 Matrix4x4::Inverse() const {
  const Minors k = ComputeMinors(*this);
  const double det = DeterminantFromMinors(k);
  // Only an exact zero counts as singular. A uniform scale of 0.001 has a determinant near 1e-9
  // and must still invert.
  if (det == 0.0) return Zero();
  const double inv = 1.0 / det;
  auto e = [this](int r, int c) { return static_cast<double>((*this)(r, c)); };
  // Because the adjugate is transposed, its first two columns use the bottom-row minors c and its
  // last two use s. For Scale(2, 3, 4) the first entry is 3 * 4 = 12, and 12 / 24 = 0.5.
  const double* s = k.s;
  const double* c = k.c;
  // Adjugate (transposed cofactors) divided by the determinant.
  const double adj[4][4] = {
      {e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3], -e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3],
       e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3], -e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]},
      {-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1], e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1],
       -e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1], e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]},
      {e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0], -e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0],
       e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0], -e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]},
      {-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0], e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0],
       -e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0], e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]},
  };
  Matrix4x4 result;
  for (int r = 0; r < 4; ++r)
    for (int col = 0; col < 4; ++col) result(r, col) = static_cast<float>(adj[r][col] * inv);
  return result;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const Vector4 h = *this * Vector4::Point(p);
  // Perspective copies view z into w, so a point level with the eye (z = 0) arrives here with w =
  // 0.
  if (h.w == 0.0f) return h.XYZ();
  return h.XYZ() / h.w;
}

}  // namespace engine
