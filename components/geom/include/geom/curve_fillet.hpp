#pragma once
// Fillets between free curves: circles of a radius touching two curves (lines, circles, ellipses,
// splines), found on the curves' offsets and refined by Newton's method.
#include <variant>
#include <vector>

#include "geom/arc.hpp"
#include "geom/circle.hpp"
#include "geom/ellipse.hpp"
#include "geom/types.hpp"

namespace geom {

// A line segment (taken as its whole line), a whole circle, a whole ellipse or a spline over its domain.
using FilletCurve = std::variant<Line, Circle, Ellipse, Spline>;

struct FilletCandidate {
  Vec2 on_first;
  Vec2 on_second;
  Vec2 centre;
  double t_first = 0.0;   // parameter of the tangent point on the first curve
  double t_second = 0.0;  // on the second
};

// Every circle of the radius tangent to both curves (radius 0: the crossings of the curves, both
// tangent points equal); empty for a negative or non-finite radius. Parameters: a line's runs 0..1 from
// its start to its end (and beyond), a circle's is the angle, an ellipse's its own parameter, a spline's
// its knot parameter.
std::vector<FilletCandidate> curve_fillets(const FilletCurve& first, const FilletCurve& second, double radius);

}  // namespace geom
