#pragma once
// Helixes and spline leaders drawn through fitted splines.
#include <vector>

#include "doc/entity_kinds.hpp"

namespace doc {

struct HelixSpline {
  Spline spline;          // the helix in plan
  std::vector<double> z;  // the height of every control point
};

// The point of the helix at t in [0, 1].
Vec3 helix_point(const Helix& h, double t);
// Samples 8 spans per turn (turns clamped to 0.001..500, at least 4 spans) and fits a spline through them.
HelixSpline helix_to_spline(const Helix& h);
Spline helix_spline(const Helix& h);
// Every field in range: finite centre, radii as magnitudes up to 1e12, turns 0.001..500.
Helix helix_sanitized(Helix h);

// One polyline per leader line: its vertices then the landing point, fitted and tessellated for spline leaders.
std::vector<std::vector<Vec2>> mleader_leader_polylines(const std::vector<std::vector<Vec3>>& leaders,
                                                        const MLeader& mleader);

}  // namespace doc
