#include "io/import_checks.hpp"

#include <cmath>
#include <numbers>

#include "geom/angle.hpp"
#include "geom/arc.hpp"

namespace io {

namespace {

bool arc_extents_finite(const geom::Arc& a) {
  if (!std::isfinite(a.center.x) || !std::isfinite(a.center.y) || !std::isfinite(a.radius)) return false;
  for (double theta : {0.0, std::numbers::pi / 2, std::numbers::pi, 3 * std::numbers::pi / 2}) {
    if (!geom::angle_in_sweep(theta, a.start, a.end)) continue;
    double x = a.center.x + a.radius * std::cos(theta), y = a.center.y + a.radius * std::sin(theta);
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
  }
  return true;
}

}  // namespace

bool lwpolyline_arc_extents_finite(const doc::LwPolyline& pl) {
  const auto& v = pl.vertices;
  std::size_t n = v.size();
  std::size_t segments = pl.closed ? n : (n == 0 ? 0 : n - 1);
  for (std::size_t k = 0; k < segments; ++k) {
    const geom::PolyVertex& a = v[k];
    const geom::PolyVertex& b = v[(k + 1) % n];
    if (auto arc = geom::bulge::arc(a.p, b.p, a.bulge); arc && !arc_extents_finite(*arc)) return false;
  }
  return true;
}

}  // namespace io
