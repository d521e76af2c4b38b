/*
 * Supplies the longer bodies of the vector, quaternion and matrix math; each function works only
 * on its arguments and its own object, so there is no shared state and no call order. Directions
 * are normalised on the way in, degenerate lengths are caught by small thresholds, and cosines are
 * clamped before acos or asin. Rotations pass from angles or directions into unit quaternions,
 * then through TRS into matrices, which transform points and vectors. Euler, eulerAngles,
 * LookRotation and TRS rely on one shared axis order and matrix layout, so changing the convention
 * in one means changing all of them.
 */
#include "engine/core/Math.h"

namespace wc {

float Vector2::Angle(Vector2 a, Vector2 b) {
  // One square root of the product of squared lengths stands in for two separate magnitudes. If
  // either vector is almost zero there is no direction to compare, and the answer is 0.
  float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN; the
  // clamp prevents that.
  return std::acos(Mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The 2D cross product tells the side: from (1, 0) to (0, 1) it is 1, giving +90. Exactly
  // opposite vectors give 0, which Sign counts as positive, so the result is +180.
  float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
  return Angle(from, to) * sign;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  Vector3 d = target - current;
  float dist = d.magnitude();
  // Returning the target itself stops overshoot and lets callers compare for arrival exactly. The
  // zero test still matters when maxDistance is negative, since the division below would otherwise
  // be by zero.
  if (dist <= maxDistance || dist == 0.0f) return target;
  return current + d / dist * maxDistance;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float m = v.magnitude();
  // Scaling keeps the direction: (3, 4, 0) limited to 2 is multiplied by 2/5 and becomes (1.2,
  // 1.6, 0).
  return m > maxLength && m > 0.0f ? v * (maxLength / m) : v;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < 1e-15f) return 0.0f;
  return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  float angle = Angle(from, to);
  // The axis decides only the sign; the angle is not measured in the plane around it. From forward
  // to right the cross product points up, so with an up axis the result is +90.
  float sign = Mathf::Sign(Dot(axis, Cross(from, to)));
  return angle * sign;
}

// Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2, 0,
// 0) is 6/4 times (2, 0, 0), or (3, 0, 0).
Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sq = onNormal.sqrMagnitude();
  if (sq < 1e-15f) return zero();
  return onNormal * (Dot(v, onNormal) / sq);
}

// Removes the part of v along the normal. A near-zero normal projects to zero, so v comes back
// unchanged.
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  // A quaternion stores half the angle: 90 degrees about up gives (0, 0.7071, 0, 0.7071).
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // Applied z first, then x, then y: q = qy * qx * qz.
  return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  // Without this an all-zero quaternion would divide by zero; it becomes no rotation instead.
  if (m < 1e-12f) return identity();
  return {x / m, y / m, z / m, w / m};
}

// Equals q * v * Inverse(q) with two cross products and no full quaternion products. It holds only
// for a unit quaternion, and nothing here normalises. A 90 degree turn about up takes forward to
// right.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

namespace {
float Wrap360(float deg) {
  // fmod keeps the sign of its input, so -90 stays -90 until 360 is added to make 270.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360, which must wrap to 0 to
  // keep the range half open.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
  Quaternion q = normalized();
  float m12 = 2 * (q.y * q.z - q.w * q.x);  // row 1, col 2
  // This element is minus the sine of the x angle. As asin covers only -90 to 90, Euler(120, 0, 0)
  // comes back as the equivalent (60, 180, 180), so angles need not match those put in.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // Within about 0.26 degrees of x = ±90, the y and z turns share an axis and the atan2 inputs
  // below shrink towards zero.
  if (std::fabs(sx) < 0.99999f) {
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Only the combined y and z turn can be recovered here, so z is set to 0 and y takes it all:
    // Euler(90, 50, 20) reads back as (90, 30, 0).
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-10f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  // An up parallel to the view direction, or zero, gives no side axis, so world forward serves
  // instead. If the view direction is along z too, the next line settles on right.
  if (r.sqrMagnitude() < 1e-10f) r = Vector3::Cross(Vector3::forward(), f);
  if (r.sqrMagnitude() < 1e-10f) r = Vector3::right();
  r = r.normalized();
  // Recomputed from f and r, so the three axes are perpendicular even when the given up was
  // tilted; up influences only the roll.
  Vector3 u = Vector3::Cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times one component, chosen to be large enough for accuracy. The
  // trace is 4w² - 1, so a positive one means |w| is above 0.5. A half turn about y has trace -1
  // and takes the y branch with s = 4.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite directions the cross product vanishes and gives no axis, so any perpendicular one
  // will do. Right is tried first, then up if the direction lies along x.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product and 1 + cosine are in the half-angle ratio, so normalising finishes the job
  // without trigonometry. A zero-length input leaves (0, 0, 0, 1), no rotation.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping one picks the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // At small angles sin(theta) nears zero and the weights lose precision, while a normalised
  // straight blend is almost identical.
  if (d > 0.9995f) return Lerp(a, b, t);
  float theta = std::acos(d);
  float s0 = std::sin((1 - t) * theta) / std::sin(theta);
  float s1 = std::sin(t * theta) / std::sin(theta);
  return Quaternion{a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1}.normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  // The straight blend cuts inside the unit sphere, so it is normalised back; angular speed is
  // therefore not constant as it is in Slerp.
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The dot product is the cosine of half the angle, hence the doubling below. fabs treats q and
  // -q as equal. The cutoff reports turns below roughly 0.16 degrees as 0.
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

// Scales first, then rotates, then translates. Each of the first three columns is a rotated axis
// times its scale, so q must be unit length. The bottom row keeps its default 0, 0, 0, 1.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r;
  float x = q.x, y = q.y, z = q.z, w = q.w;
  r.at(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
  r.at(1, 0) = (2 * (x * y + w * z)) * s.x;
  r.at(2, 0) = (2 * (x * z - w * y)) * s.x;
  r.at(0, 1) = (2 * (x * y - w * z)) * s.y;
  r.at(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
  r.at(2, 1) = (2 * (y * z + w * x)) * s.y;
  r.at(0, 2) = (2 * (x * z + w * y)) * s.z;
  r.at(1, 2) = (2 * (y * z - w * x)) * s.z;
  r.at(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Matrix4x4 r;
  float c = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  // A new matrix is the identity, but the bottom right element must be 0 here, or w would be 1 -
  // z.
  for (float& v : r.m) v = 0;
  // Camera looks down +z in world space; the view matrix flips z so clip space matches OpenGL.
  r.at(0, 0) = c / aspect;
  r.at(1, 1) = c;
  r.at(2, 2) = -(f + n) / (f - n);
  r.at(2, 3) = -(2 * f * n) / (f - n);
  // Puts -z into w for the later divide. Depth -n then maps to -1 and -f to +1.
  r.at(3, 2) = -1;
  return r;
}

// Maps the box to -1..1 on each axis, leaving w at 1. With l = 0 and rt = 800, x = 400 becomes 400
// * 0.0025 - 1 = 0. Opposite bounds must differ.
Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  r.at(0, 0) = 2 / (rt - l);
  r.at(1, 1) = 2 / (t - b);
  r.at(2, 2) = -2 / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  // A column of the product at a time, its four rows side by side (the compiler makes them one vector), each
  // element summed from zero in k order as a plain triple loop would: the same bits, a quarter the work.
  Matrix4x4 r;
  for (int col = 0; col < 4; ++col) {
    const float* b = &o.m[col * 4];
    float* out = &r.m[col * 4];
    for (int row = 0; row < 4; ++row) {
      // The leading zero turns a negative zero into a positive one, and the brackets fix the
      // rounding order; changing either can change result bits.
      out[row] = (((0.0f + m[row] * b[0]) + m[4 + row] * b[1]) + m[8 + row] * b[2]) + m[12 + row] * b[3];
    }
  }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
          at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
          at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  // Keeps a point with w near zero from dividing by zero; it lands very far away instead.
  float w = std::fabs(r.w) > 1e-12f ? r.w : 1e-12f;
  return {r.x / w, r.y / w, r.z / w};
}

// Skips the divide, which is right when the bottom row is 0, 0, 0, 1, as TRS builds it.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  return {r.x, r.y, r.z};
}

// w = 0 drops the translation, while scale still changes the length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  Vector4 r = *this * Vector4{v.x, v.y, v.z, 0};
  return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // Cofactor expansion (from the classic MESA gluInvertMatrix layout).
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // The array holds the cofactors already transposed, so the first column of the source times the
  // first row of the result gives the determinant.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A matrix that cannot be inverted yields the identity. The limit is absolute, so a uniform
  // scale of 1e-7, with determinant 1e-21, is treated this way too.
  if (std::fabs(det) < 1e-20f) return r;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
  return r;
}

}  // namespace wc
