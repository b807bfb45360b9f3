#pragma once
// The library's 4x4 transform: sixteen doubles row by row, translation in elements 3, 7 and 11.
#include <array>
#include <optional>

#include "corvenna/entities/dwg_entity.hpp"

namespace corvenna {

using Vector3 = Vec3;

// The plane of a mirror: a point and a normal, three points, or the XY, YZ or ZX plane through a point.
struct MirrorPlane {
  enum class Form : std::uint8_t { PointNormal, ThreePoints, XY, YZ, ZX };
  Form form = Form::PointNormal;
  Vector3 a{}, b{}, c{};  // point and normal; the three points; the point
};

struct Matrix4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4 identity() { return {}; }
  static Matrix4 scaling(const Vector3& f);
  static Matrix4 translation(const Vector3& t);
  static Matrix4 multiply(const Matrix4& a, const Matrix4& b);
  // T(center) x R x T(-center); the identity for a non-finite value or an axis of squared length
  // at most 2^-52.
  static Matrix4 rotation_about_axis(const Vector3& axis, double angle, const Vector3& center);
  // The reflection in the vertical plane through `first` along the XY direction to `second`.
  static Matrix4 mirror_about_line(const Vector3& first, const Vector3& second);
  static Matrix4 mirror_about_plane(const MirrorPlane& plane);
  // Finite and not exactly the identity.
  static bool is_effective(const Matrix4& m);

  Vector3 point(const Vector3& p) const;
  // The linear part only (directions).
  Vector3 direction(const Vector3& d) const;
  double determinant3() const;
};

namespace geometry {
std::optional<double> signed_angle_about_axis(const Vector3& center, const Vector3& axis, const Vector3& from,
                                              const Vector3& to);
}  // namespace geometry

}  // namespace corvenna
