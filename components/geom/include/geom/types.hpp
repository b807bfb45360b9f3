#pragma once
// Plain geometric values shared by the kernel and the drawing model.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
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
  // Midpoint per coordinate; halves are added separately where the sum could overflow.
  static Vec2 midpoint(Vec2 a, Vec2 b) {
    auto mid = [](double p, double q) {
      constexpr double half_max = 8.988465674311579e307;
      if (std::fabs(p) > half_max || std::fabs(q) > half_max) return p * 0.5 + q * 0.5;
      return (p + q) * 0.5;
    };
    return {mid(a.x, b.x), mid(a.y, b.y)};
  }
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
  static double length(Vec3 v) { return v.length(); }
  // The vector scaled to unit length, or the zero vector when it is not longer than 1e-9.
  static Vec3 normalized(Vec3 v) {
    const double len = v.length();
    if (!(len > 1e-9)) return {};
    return v * (1.0 / len);
  }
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

  // "c"/"chord", "s"/"sqrt"/"centripetal"..., "u"/"uniform" (trimmed, ASCII case-insensitive); none otherwise.
  static std::optional<KnotParam> parse_knots(std::string_view text);
  // Tangents dropped when not finite or not longer than 1e-12, unit length above 1e-9, zero in between;
  // a tolerance that is not finite and positive becomes 0.
  static FitOptions normalized(const FitOptions& opts);
};

struct Extents;
struct Affine2;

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

  // Evaluation (nurbs.cpp).
  static bool is_well_formed(const Spline& s);
  static bool is_valid(const Spline& s) { return is_well_formed(s); }
  struct Domain { double lo = 0.0; double hi = 1.0; };
  static Domain domain(const Spline& s);
  static Vec2 point_at(const Spline& s, double t);
  // Checked evaluation with t clamped into [lo, hi] (a sub-interval of the domain).
  static Vec2 point_at(const Spline& s, double t, double lo, double hi);
  static Vec2 point_at_unchecked(const Spline& s, double t, double lo, double hi);
  static Vec2 derivative_at(const Spline& s, double t);
  static Vec2 unit_tangent_at(const Spline& s, double t);

  // Tessellation, bounds and length (spline.cpp).
  static std::size_t point_budget(const Spline& s, double tol);
  static std::vector<Vec2> tessellate(const Spline& s, double tol);
  static std::vector<Vec2> points_within(const Spline& s, double tol) { return tessellate(s, tol); }
  static std::vector<Vec2> tessellate_adaptive(const Spline& s, double tol);
  static std::vector<Vec2> sample_uniform(const Spline& s, double lo, double hi, std::size_t count);
  static double span_flatness(const Spline& s, std::size_t first);
  static Extents control_bounds(const Spline& s);
  static Extents bounds(const Spline& s);
  static Extents sampled_bounds(const Spline& s, double lo, double hi, std::size_t count);
  struct Interval { double t0 = 0.0; double t1 = 0.0; };
  static std::vector<Interval> length_pieces(const Spline& s, double a, double b);
  static double length_between(const Spline& s, double a, double b);
  static std::optional<double> length(const Spline& s);
  static double param_at_length(const Spline& s, double t0, double dist);

  // Knot insertion, splitting, trimming and clamping (spline_edit.cpp). Homogeneous points are (w·x, w·y, w).
  static std::optional<Spline> insert_knot(const Spline& s, double t);
  static Spline from_homogeneous(std::uint64_t degree, std::vector<double> knots, const std::vector<Vec3>& points,
                                 bool keep_weights);
  static std::vector<Vec3> homogeneous(const Spline& s);
  static std::optional<std::pair<Spline, Spline>> split_at(const Spline& s, double t);
  static std::optional<std::pair<Spline, Spline>> split(const Spline& s, double t);
  static std::optional<Spline> trimmed(const Spline& s, double a, double b);
  static std::optional<Spline> clamped(const Spline& s);

  // Degree elevation, joining and extension (spline_join.cpp).
  static std::optional<Spline> elevated_to(const Spline& s, std::uint64_t degree);
  static std::optional<Spline> joined(const Spline& first, const Spline& second);
  // Lengthens by a straight piece along the end tangent: past the end when `at_end`, before the start otherwise.
  static std::optional<Spline> extended(const Spline& s, bool at_end, double distance);

  // Constructors, reversal and transform (spline_make.cpp).
  static Spline clamped_uniform(const std::vector<Vec2>& points, std::uint64_t degree);
  static Spline line(Vec2 from, Vec2 to, std::uint64_t degree);
  static std::optional<Spline> elliptical_arc(Vec2 center, Vec2 a, Vec2 b, double start, double sweep);
  static Spline reversed(const Spline& s);
  static void transform(Spline& s, const Affine2& m);

  // The knot parametrisation whose knots, recomputed from the fit points, match the stored ones (spline_fit).
  static KnotParam detect_knot_param(const Spline& s);
  static KnotParam infer_fit_parametrisation(const Spline& s) { return detect_knot_param(s); }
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

  static Affine2 identity() { return {}; }
  // Rotation by `angle` radians counter-clockwise about `center`.
  static Affine2 rotation_about(Vec2 center, double angle);
  // Reflection in the line through p1 and p2; the identity when they coincide.
  static Affine2 mirror_about_line(Vec2 p1, Vec2 p2);
  struct UniformScale { bool uniform = false; double scale = 0.0; };
  // Whether the linear part is a rotation or mirror times one scale; the scale is |X| either way.
  static UniformScale uniform_scale(const Affine2& m);
};

}  // namespace geom
