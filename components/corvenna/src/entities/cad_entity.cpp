#include "corvenna/entities/cad_entity.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvenna {

namespace {

constexpr double kEps = 2.220446049250313e-16;

template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

bool finite(const Vector3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Min/max over points, never letting a NaN replace a number.
struct BoxBuilder {
  BoundingBox box;
  bool any = false;
  void add(const Vector3& p) {
    for (int i = 0; i < 3; ++i) {
      if (std::isnan(p[i])) continue;
      if (!any || p[i] < box.min[i]) box.min[i] = p[i];
      if (!any || p[i] > box.max[i]) box.max[i] = p[i];
    }
    any = true;
  }
};

Vector3 add(const Vector3& a, const Vector3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double length(const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
bool z_normal(const Vector3& n) { return n[0] == 0 && n[1] == 0 && n[2] == 1; }

// A circle's radius and the rotation of its angles under a matrix that keeps its plane.
void transform_circle(const Matrix4& m, Vector3& center, double& radius, Vector3& extrusion, double* start,
                      double* end) {
  Vector3 x = m.direction({1, 0, 0});
  center = m.point(center);
  radius *= length(x);
  Vector3 n = m.direction(extrusion);
  double nl = length(n);
  if (nl > 0) extrusion = {n[0] / nl, n[1] / nl, n[2] / nl};
  if (!start || !end) return;
  double turn = std::atan2(x[1], x[0]) * 180.0 / std::numbers::pi;
  if (m.determinant3() < 0) {
    // A mirror runs the arc the other way round: its ends swap and turn.
    double s = *start, e = *end;
    *start = std::fmod(turn - e + 720.0, 360.0);
    *end = std::fmod(turn - s + 720.0, 360.0);
  } else {
    *start = std::fmod(*start + turn + 720.0, 360.0);
    *end = std::fmod(*end + turn + 720.0, 360.0);
  }
}

}  // namespace

CadLineWeight CadEntity::line_weight() const {
  switch (e_.common.line_weight) {
    case -1: return {CadLineWeight::Kind::ByLayer, 0};
    case -2: return {CadLineWeight::Kind::ByBlock, 0};
    case -3: return {CadLineWeight::Kind::Default, 0};
    default: return {CadLineWeight::Kind::Value, e_.common.line_weight};
  }
}

void CadEntity::set_line_weight(CadLineWeight w) {
  switch (w.kind) {
    case CadLineWeight::Kind::ByLayer: e_.common.line_weight = -1; break;
    case CadLineWeight::Kind::ByBlock: e_.common.line_weight = -2; break;
    case CadLineWeight::Kind::Default: e_.common.line_weight = -3; break;
    case CadLineWeight::Kind::Value: e_.common.line_weight = w.value; break;
  }
}

// Group 440: 0x01000000 ByBlock, 0x02000000 and the alpha byte an explicit value, absent ByLayer.
CadTransparency CadEntity::transparency() const {
  if (!e_.common.transparency) return {};
  auto v = static_cast<std::uint32_t>(*e_.common.transparency);
  if (v & 0x01000000u) return {CadTransparency::Kind::ByBlock, 0};
  return {CadTransparency::Kind::Value, static_cast<std::uint8_t>(v & 0xFF)};
}

void CadEntity::set_transparency(CadTransparency t) {
  switch (t.kind) {
    case CadTransparency::Kind::ByLayer: e_.common.transparency.reset(); break;
    case CadTransparency::Kind::ByBlock: e_.common.transparency = 0x01000000; break;
    case CadTransparency::Kind::Value: e_.common.transparency = static_cast<std::int32_t>(0x02000000u | t.value); break;
  }
}

BoundingBox CadEntity::bounding_box() const {
  BoxBuilder b;
  auto circle = [&](const Vector3& c, double r, const Vector3& n) {
    if (z_normal(n)) {
      b.add({c[0] - r, c[1] - r, c[2]});
      b.add({c[0] + r, c[1] + r, c[2]});
    } else {
      b.add({c[0] - r, c[1] - r, c[2] - r});
      b.add({c[0] + r, c[1] + r, c[2] + r});
    }
  };
  std::visit(overloaded{
                 [&](const PointEntity& p) { b.add(p.location); },
                 [&](const LineEntity& l) {
                   b.add(l.start);
                   b.add(l.end);
                 },
                 [&](const CircleEntity& c) { circle(c.center, c.radius, c.extrusion); },
                 [&](const ArcEntity& a) { circle(a.center, a.radius, a.extrusion); },
                 [&](const LwPolylineEntity& p) {
                   for (const auto& v : p.vertices) b.add({v.x, v.y, p.elevation});
                 },
                 [&](const SolidEntity& so) {
                   for (const auto& c : so.corners) b.add(c);
                 },
                 [&](const Face3dEntity& f) {
                   for (const auto& c : f.corners) b.add(c);
                 },
                 [&](const RayEntity& r) { b.add(r.start); },
                 [&](const XLineEntity& x) { b.add(x.start); },
                 [&](const BlockEntity& k) { b.add(k.base_point); },
                 [&](const auto&) {},
             },
             e_.kind);
  return b.box;
}

void CadEntity::translate(const Vector3& d) {
  if (!finite(d)) return;
  bool moved = true;
  std::visit(overloaded{
                 [&](PointEntity& p) { p.location = add(p.location, d); },
                 [&](LineEntity& l) {
                   l.start = add(l.start, d);
                   l.end = add(l.end, d);
                 },
                 [&](CircleEntity& c) { c.center = add(c.center, d); },
                 [&](ArcEntity& a) { a.center = add(a.center, d); },
                 [&](SolidEntity& so) {
                   for (auto& c : so.corners) c = add(c, d);
                 },
                 [&](Face3dEntity& f) {
                   for (auto& c : f.corners) c = add(c, d);
                 },
                 [&](RayEntity& r) { r.start = add(r.start, d); },
                 [&](XLineEntity& x) { x.start = add(x.start, d); },
                 [&](LwPolylineEntity& p) {
                   if (!z_normal(p.extrusion)) return apply_transform(Matrix4::translation(d));
                   for (auto& v : p.vertices) {
                     v.x += d[0];
                     v.y += d[1];
                   }
                   p.elevation += d[2];
                 },
                 [&](BlockEntity& k) { k.base_point = add(k.base_point, d); },
                 [&](auto&) { moved = false; },
             },
             e_.kind);
  if (moved) e_.common.raw_record.reset();
}

void CadEntity::apply_transform(const Matrix4& m) {
  bool moved = true;
  std::visit(overloaded{
                 [&](PointEntity& p) { p.location = m.point(p.location); },
                 [&](LineEntity& l) {
                   l.start = m.point(l.start);
                   l.end = m.point(l.end);
                 },
                 [&](CircleEntity& c) { transform_circle(m, c.center, c.radius, c.extrusion, nullptr, nullptr); },
                 [&](ArcEntity& a) {
                   transform_circle(m, a.center, a.radius, a.extrusion, &a.start_angle, &a.end_angle);
                 },
                 [&](SolidEntity& so) {
                   for (auto& c : so.corners) c = m.point(c);
                   Vector3 n = m.direction(so.extrusion);
                   double nl = length(n);
                   if (nl > 0) so.extrusion = {n[0] / nl, n[1] / nl, n[2] / nl};
                 },
                 [&](Face3dEntity& f) {
                   for (auto& c : f.corners) c = m.point(c);
                 },
                 [&](RayEntity& r) {
                   r.start = m.point(r.start);
                   r.direction = m.direction(r.direction);
                 },
                 [&](XLineEntity& x) {
                   x.start = m.point(x.start);
                   x.direction = m.direction(x.direction);
                 },
                 [&](LwPolylineEntity& p) {
                   for (auto& v : p.vertices) {
                     Vector3 q = m.point({v.x, v.y, p.elevation});
                     v.x = q[0];
                     v.y = q[1];
                     if (m.determinant3() < 0) v.bulge = -v.bulge;
                   }
                   if (!p.vertices.empty()) p.elevation = m.point({p.vertices[0].x, p.vertices[0].y, p.elevation})[2];
                 },
                 [&](BlockEntity& k) { k.base_point = m.point(k.base_point); },
                 [&](auto&) { moved = false; },
             },
             e_.kind);
  if (moved) e_.common.raw_record.reset();
}

void CadEntity::rotate_axis(const Vector3& axis, double angle) {
  double len2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
  Vector3 a = axis;
  if (len2 > 0) {
    double l = std::sqrt(len2);
    a = {axis[0] / l, axis[1] / l, axis[2] / l};
  }
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c, x = a[0], y = a[1], z = a[2];
  Matrix4 r;
  r.m = {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0, t * x * y + s * z, t * y * y + c,
         t * y * z - s * x, 0, t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0, 0, 0, 0, 1};
  apply_transform(r);
}

void CadEntity::rotate_z(const Vector3& center, double angle) {
  if (!finite(center) || !std::isfinite(angle) || angle == 0) return;
  apply_transform(Matrix4::rotation_about_axis({0, 0, 1}, angle, center));
}

void CadEntity::rotate_about(const Vector3& center, const Vector3& axis, double angle) {
  if (!finite(center) || !finite(axis) || !std::isfinite(angle) || angle == 0) return;
  if (!(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] > kEps)) return;
  apply_transform(Matrix4::rotation_about_axis(axis, angle, center));
}

void CadEntity::rotate_about_line(const Vector3& first, const Vector3& second, double angle) {
  Vector3 d{second[0] - first[0], second[1] - first[1], second[2] - first[2]};
  if (!std::isfinite(angle) || !finite(first) || !finite(second) || !finite(d) || angle == 0) return;
  if (!(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > kEps)) return;
  apply_transform(Matrix4::rotation_about_axis(d, angle, first));
}

void CadEntity::rotate_reference(const Vector3& center, const Vector3& from, const Vector3& to) {
  auto angle = geometry::signed_angle_about_axis(center, {0, 0, 1}, from, to);
  if (!angle || !finite(center) || !std::isfinite(*angle) || *angle == 0) return;
  apply_transform(Matrix4::rotation_about_axis({0, 0, 1}, *angle, center));
}

void CadEntity::scale_about(const Vector3& f, const Vector3& center) {
  Matrix4 m = Matrix4::multiply(Matrix4::translation(center), Matrix4::scaling(f));
  apply_transform(Matrix4::multiply(m, Matrix4::translation({-center[0], -center[1], -center[2]})));
}

}  // namespace corvenna
