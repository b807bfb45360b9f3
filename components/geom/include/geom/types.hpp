#pragma once
// Plain geometric values shared by the kernel and the drawing model.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace geom {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const Vec2&, const Vec2&) = default;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(double s) const { return {x * s, y * s}; }
  Vec2 operator/(double s) const { return {x / s, y / s}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  double dot(Vec2 o) const { return x * o.x + y * o.y; }
  double cross(Vec2 o) const { return x * o.y - y * o.x; }
  double length() const { return std::hypot(x, y); }
  double length_sq() const { return x * x + y * y; }
  bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  // hypot(hypot(x, y), z): keeps precision for large and small components alike.
  double length() const { return std::hypot(std::hypot(x, y), z); }
  Vec2 xy() const { return {x, y}; }
  static Vec3 from_xy(Vec2 p, double z = 0.0) { return {p.x, p.y, z}; }
};

// One vertex of a bulge polyline (lightweight polylines, hatch and region loops).
struct PolyVertex {
  Vec2 p;
  double bulge = 0.0;
  double start_width = 0.0;
  double end_width = 0.0;
  friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

enum class KnotParam : std::uint8_t { Chord, SqrtChord, Uniform };

struct FitOptions {
  KnotParam knots = KnotParam::Chord;
  std::optional<Vec2> start_tangent;
  std::optional<Vec2> end_tangent;
  double tolerance = 0.0;
  friend bool operator==(const FitOptions&, const FitOptions&) = default;
};

// A non-uniform rational B-spline in the drawing plane; also the payload of the spline entity.
struct Spline {
  std::uint64_t degree = 3;
  std::vector<double> knots;
  std::vector<Vec2> control;
  std::vector<double> weights;  // empty, or one per control point (a missing weight is 1)
  std::vector<Vec2> fit;
  bool closed = false;
  FitOptions fit_opts;
  friend bool operator==(const Spline&, const Spline&) = default;
};

// Axis-aligned box of the drawing plane. The empty box is (+inf, +inf)-(-inf, -inf).
struct Extents {
  Vec2 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Vec2 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

  static constexpr Extents empty() { return Extents{}; }
  // Non-empty exactly when max >= min on both axes (a NaN bound makes it empty).
  bool is_empty() const { return !(max.x >= min.x && max.y >= min.y); }
  // Adds a point when both coordinates are finite; other points are skipped.
  void include_point(Vec2 p) {
    if (!p.is_finite()) return;
    min.x = std::fmin(min.x, p.x);
    min.y = std::fmin(min.y, p.y);
    max.x = std::fmax(max.x, p.x);
    max.y = std::fmax(max.y, p.y);
  }
  // fmin/fmax take the other operand when one is NaN.
  static Extents united(const Extents& a, const Extents& b) {
    if (b.is_empty()) return a;
    if (a.is_empty()) return b;
    return {{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)},
            {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)}};
  }
  friend bool operator==(const Extents&, const Extents&) = default;
};

// 2D affine map: (a, b) image of the x unit vector, (c, d) image of the y unit vector, (e, f) translation.
struct Affine2 {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Vec2 apply_vec(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  double det() const { return a * d - b * c; }
  friend bool operator==(const Affine2&, const Affine2&) = default;
};

}  // namespace geom
