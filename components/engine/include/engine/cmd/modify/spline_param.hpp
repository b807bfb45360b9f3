#pragma once
// Parameters of splines for the editing commands: the one nearest a pick, and the validity they need.
#include "geom/types.hpp"

namespace engine::spline_param {

// A spline the editing commands can cut: degree 1..64 below the control-point count, n + p + 1
// non-decreasing knots.
bool valid(const geom::Spline& s);
// The domain [knot p, knot n] (0 and 1 where a knot is missing).
geom::Spline::Domain domain(const geom::Spline& s);
// The parameter of the spline point nearest q: 401 samples, then a ternary search beside the best.
double nearest(const geom::Spline& s, geom::Vec2 q);

}  // namespace engine::spline_param
