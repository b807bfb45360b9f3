#include "geom/transform.hpp"

#include <cmath>

namespace geom {

Affine2 Affine2::rotation_about(Vec2 c, double angle) {
  const double co = std::cos(angle), si = std::sin(angle);
  return Affine2{co, si, -si, co, c.x - (c.x * co - c.y * si), c.y - (c.x * si + c.y * co)};
}

Affine2 Affine2::mirror_about_line(Vec2 p1, Vec2 p2) {
  const Vec2 d = p2 - p1;
  const double len = d.length();
  if (!(len > 1e-9)) return Affine2{};
  const Vec2 u = d / len;
  const double L = u.x * u.x - u.y * u.y, H = 2.0 * u.x * u.y;
  Affine2 m{L, H, H, -L, 0.0, 0.0};
  const Vec2 img = m.apply_vec(p1);
  m.e = p1.x - img.x;
  m.f = p1.y - img.y;
  return m;
}

Affine2::UniformScale Affine2::uniform_scale(const Affine2& m) {
  const Vec2 X{m.a, m.b}, Y{m.c, m.d};
  const double e = X.length(), f = Y.length();
  const double g = std::isnan(f) ? e : std::fmax(e, f);
  const double h = 1e-9 * g;
  const bool flag = std::fabs(e - f) <= h && std::fabs(X.dot(Y)) <= g * h && e > 0.0;
  return {flag, e};
}

Vec2 reflect_point(Vec2 p, Vec2 p1, Vec2 p2) {
  const Vec2 d = p2 - p1;
  const double len = d.length();
  if (!(len > 1e-9)) return p;
  const Vec2 u = d / len;
  const Vec2 q = p - p1;
  const Vec2 k = u * q.dot(u);
  return p1 + k * 2.0 - q;
}

Extents segment_end_bounds(const std::vector<std::pair<Vec2, Vec2>>& segments) {
  Extents box;
  for (const auto& [a, b] : segments) {
    box.include_point(a);
    box.include_point(b);
  }
  return box;
}

namespace ocs {

Matrix4 matrix_from_normal(Vec3 normal) {
  const Matrix4 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const Vec3 n = Vec3::normalized(normal);
  if (n == Vec3{} || (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0.0)) return identity;
  constexpr double kLimit = 1.0 / 64.0;
  Vec3 ax = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? Vec3{n.z, 0.0, -n.x} : Vec3{-n.y, n.x, 0.0};
  ax = Vec3::normalized(ax);
  const Vec3 ay = Vec3::normalized(n.cross(ax));
  return Matrix4{{{ax.x, ay.x, n.x, 0}, {ax.y, ay.y, n.y, 0}, {ax.z, ay.z, n.z, 0}, {0, 0, 0, 1}}};
}

Vec3 apply(const Matrix4& m, Vec3 p) {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

}  // namespace ocs

}  // namespace geom
