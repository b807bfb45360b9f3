#pragma once
// Elliptical arcs: E(t) = center + major·cos t + N·sin t with N = ratio·(−major.y, major.x).
#include <optional>
#include <vector>

#include "geom/types.hpp"

namespace geom {

struct Ellipse {
  Vec2 center;
  Vec2 major{1.0, 0.0};
  double ratio = 1.0;
  double start = 0.0;
  double end = 0.0;  // equal to start (within 1e-9 of sweep) for a whole ellipse
  friend bool operator==(const Ellipse&, const Ellipse&) = default;

  static Vec2 minor_axis(const Ellipse& e);
  static Vec2 point_at(const Ellipse& e, double t);
  static Vec2 derivative_at(const Ellipse& e, double t);
  static double sweep(const Ellipse& e);
  // Appends n + 1 points (8 ≤ n ≤ 4096) from the start parameter over the sweep.
  static void tessellate(const Ellipse& e, double tol, std::vector<Vec2>& out);
  static Vec2 closest_point(const Ellipse& e, Vec2 p);
  static Vec2 nearest_on_flattening(const Ellipse& e, Vec2 p) { return closest_point(e, p); }
  static double param_of_point(const Ellipse& e, Vec2 p);
  static Ellipse transformed(const Ellipse& e, const Affine2& m);
  static Extents bounds(const Ellipse& e);
  static double length(const Ellipse& e);
  static double arc_length(const Ellipse& e) { return length(e); }
  static std::optional<double> param_at_length(const Ellipse& e, double t0, double dist);
};

}  // namespace geom
