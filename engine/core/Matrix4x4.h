#pragma once
// 4x4 matrix for transforms and projections. Column-major: element (row r, column c) is m[c * 4 + r],
// so m uploads to OpenGL as is. Points are column vectors: (A * B).MultiplyPoint(p) applies B first.
//
// Handedness: view space is the same left-handed frame as the world (x right, y up, the camera looks
// along +z). Perspective and Ortho map it straight into OpenGL clip space (near plane -> NDC z = -1,
// far plane -> +1) with no mirroring, so triangles keep the winding the camera sees. A view matrix is
// the inverse of the camera's transform, e.g. LookAt(eye, target, up).Inverse().
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Matrix4x4 {
  // Default-constructed matrices are the identity.
  float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

  static constexpr Matrix4x4 Identity() { return {}; }
  static constexpr Matrix4x4 Zero() {
    return {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
  }

  constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
  constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }

  constexpr Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
  constexpr Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
  constexpr void SetColumn(int c, Vector4 v) {
    m[c * 4] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
    m[c * 4 + 3] = v.w;
  }
  constexpr void SetRow(int r, Vector4 v) {
    m[r] = v.x;
    m[4 + r] = v.y;
    m[8 + r] = v.z;
    m[12 + r] = v.w;
  }
  // Translation part of an affine transform.
  constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  // Rotation part of a transform with positive scale (scale and shear are discarded).
  Quaternion Rotation() const;

  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 v);
  // Translation * Rotation * Scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // Camera-to-world transform of an eye at `eye` looking at `target` (not a view matrix: invert it).
  static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::Up());
  // Vertical field of view in degrees. Invalid arguments are logged and give the identity.
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  // View-space box to NDC; invalid (empty) boxes are logged and give the identity.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  constexpr Matrix4x4 Transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) t.m[c * 4 + r] = m[r * 4 + c];
    return t;
  }
  float Determinant() const;
  // General inverse; the zero matrix when this one is singular.
  Matrix4x4 Inverse() const;

  // Full projective transform including the divide by w (skipped when w is 0).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform: ignores the bottom row. Faster than MultiplyPoint for TRS matrices.
  constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  // Directions: the upper 3x3 only, no translation.
  constexpr Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 result = Matrix4x4::Zero();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + r] * b.m[c * 4 + k];
      result.m[c * 4 + r] = sum;
    }
  return result;
}

constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
          a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
          a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
          a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace engine
