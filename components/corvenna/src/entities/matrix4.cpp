#include "corvenna/entities/matrix4.hpp"

#include <algorithm>
#include <cmath>

namespace corvenna {

namespace {
constexpr double kEps = 2.220446049250313e-16;
bool finite(const Vector3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vector3 sub(const Vector3& a, const Vector3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
}  // namespace

Matrix4 Matrix4::scaling(const Vector3& f) {
  Matrix4 r;
  r.m[0] = f[0];
  r.m[5] = f[1];
  r.m[10] = f[2];
  return r;
}

Matrix4 Matrix4::translation(const Vector3& t) {
  Matrix4 r;
  r.m[3] = t[0];
  r.m[7] = t[1];
  r.m[11] = t[2];
  return r;
}

Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

Matrix4 Matrix4::rotation_about_axis(const Vector3& axis, double angle, const Vector3& center) {
  double len2 = dot(axis, axis);
  if (!finite(axis) || !finite(center) || !std::isfinite(angle) || !(len2 > kEps)) return {};
  double len = std::sqrt(len2);
  double x = axis[0] / len, y = axis[1] / len, z = axis[2] / len;
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Matrix4 r;
  r.m = {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0, t * x * y + s * z, t * y * y + c,
         t * y * z - s * x, 0, t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0, 0, 0, 0, 1};
  return multiply(translation(center), multiply(r, translation({-center[0], -center[1], -center[2]})));
}

Matrix4 Matrix4::mirror_about_line(const Vector3& first, const Vector3& second) {
  if (!finite(first) || !finite(second)) return {};
  double dx = second[0] - first[0], dy = second[1] - first[1];
  if (dx == 0 && dy == 0) return {};
  MirrorPlane p{MirrorPlane::Form::PointNormal, {first[0], first[1], 0}, {-dy, dx, 0}, {}};
  return mirror_about_plane(p);
}

Matrix4 Matrix4::mirror_about_plane(const MirrorPlane& plane) {
  Vector3 point = plane.a, normal{};
  switch (plane.form) {
    case MirrorPlane::Form::PointNormal: normal = plane.b; break;
    case MirrorPlane::Form::ThreePoints: {
      auto scaled = [](Vector3 v) {
        double m = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
        if (m > 0)
          for (double& x : v) x /= m;
        return v;
      };
      normal = cross(scaled(sub(plane.b, plane.a)), scaled(sub(plane.c, plane.a)));
      break;
    }
    case MirrorPlane::Form::XY: normal = {0, 0, 1}; break;
    case MirrorPlane::Form::YZ: normal = {1, 0, 0}; break;
    case MirrorPlane::Form::ZX: normal = {0, 1, 0}; break;
  }
  if (!finite(point) || !finite(normal)) return {};
  double len = std::sqrt(dot(normal, normal));
  if (!(len > 0) || !std::isfinite(len)) return {};
  Vector3 n{normal[0] / len, normal[1] / len, normal[2] / len};
  double d = 2 * dot(n, point);
  Matrix4 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i * 4 + j] = (i == j ? 1.0 : 0.0) - 2 * n[i] * n[j];
    r.m[i * 4 + 3] = d * n[i];
    if (!std::isfinite(r.m[i * 4 + 3])) return {};
  }
  return r;
}

bool Matrix4::is_effective(const Matrix4& x) {
  bool identity = true;
  for (int i = 0; i < 16; ++i) {
    if (!std::isfinite(x.m[i])) return false;
    if (x.m[i] != (i % 5 == 0 ? 1.0 : 0.0)) identity = false;
  }
  return !identity;
}

Vector3 Matrix4::point(const Vector3& p) const {
  double w = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
  if (std::fabs(w) < 1e-10) w = 1;
  return {(m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3]) / w, (m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7]) / w,
          (m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]) / w};
}

Vector3 Matrix4::direction(const Vector3& d) const {
  return {m[0] * d[0] + m[1] * d[1] + m[2] * d[2], m[4] * d[0] + m[5] * d[1] + m[6] * d[2],
          m[8] * d[0] + m[9] * d[1] + m[10] * d[2]};
}

double Matrix4::determinant3() const {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
}

std::optional<double> geometry::signed_angle_about_axis(const Vector3& center, const Vector3& axis, const Vector3& from,
                                                        const Vector3& to) {
  if (!finite(center) || !finite(axis) || !finite(from) || !finite(to)) return std::nullopt;
  double len = std::sqrt(dot(axis, axis));
  Vector3 n = len > 0 ? Vector3{axis[0] / len, axis[1] / len, axis[2] / len} : axis;
  if (!(dot(n, n) > kEps)) return std::nullopt;
  auto project = [&](const Vector3& p) {
    Vector3 v = sub(p, center);
    double k = dot(v, n);
    return Vector3{v[0] - k * n[0], v[1] - k * n[1], v[2] - k * n[2]};
  };
  Vector3 a = project(from), b = project(to);
  if (!(dot(a, a) > kEps) || !(dot(b, b) > kEps)) return std::nullopt;
  return std::atan2(dot(n, cross(a, b)), dot(a, b));
}

}  // namespace corvenna
