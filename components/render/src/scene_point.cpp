// Point markers: a dot, a plus, a cross or a tick, with an optional circle and square, sized by PDSIZE.
#include <algorithm>
#include <cmath>

#include "scene_style.hpp"

namespace render::scene {

void emit_point(SceneBuilder& b, const EmitContext& ctx, PrimColor c, float width, const doc::Point& pt) {
  const geom::Vec2 at{pt.p.x, pt.p.y};
  const double g = std::sqrt(std::abs(ctx.transform.det()));
  double size = b.pdsize;
  if (!(size > 0.0)) {
    const double percent = size < 0.0 ? -size : 5.0;
    size = g > 0.0 ? b.point_ref_height / g * percent / 100.0 : NAN;
  }
  const std::int64_t figure = b.pdmode & 31;
  const double v = size / 2.0;
  if (!(v > 0.0) || !std::isfinite(v)) {
    if (figure != 1) b.push_dot(ctx, c, at);
    return;
  }
  const double angle = std::isfinite(pt.angle) ? pt.angle : 0.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  auto r = [&](double x, double y) { return geom::Vec2{at.x + x * ca - y * sa, at.y + x * sa + y * ca}; };
  if (figure == 0 || figure >= 5) b.push_dot(ctx, c, at);
  if (figure == 2) {
    const geom::Vec2 h[2] = {r(-v, 0), r(v, 0)}, u[2] = {r(0, -v), r(0, v)};
    b.push_polyline(ctx, c, width, h);
    b.push_polyline(ctx, c, width, u);
  } else if (figure == 3) {
    const geom::Vec2 d1[2] = {r(-v, -v), r(v, v)}, d2[2] = {r(-v, v), r(v, -v)};
    b.push_polyline(ctx, c, width, d1);
    b.push_polyline(ctx, c, width, d2);
  } else if (figure == 4) {
    const geom::Vec2 tick[2] = {at, r(0, v)};
    b.push_polyline(ctx, c, width, tick);
  }
  if (b.pdmode & 32) {
    const double tol = std::max(b.chord_tolerance, v * 1e-4);
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tol / v));
    const int n = std::clamp(static_cast<int>(std::ceil(2 * M_PI / step)), 8, 1024);
    b.scratch.clear();
    for (int i = 0; i <= n; ++i) b.scratch.push_back(r(v * std::cos(2 * M_PI * i / n), v * std::sin(2 * M_PI * i / n)));
    b.push_polyline(ctx, c, width, b.scratch);
  }
  if (b.pdmode & 64) {
    const geom::Vec2 sq[5] = {r(-v, -v), r(v, -v), r(v, v), r(-v, v), r(-v, -v)};
    b.push_polyline(ctx, c, width, sq);
  }
}

}  // namespace render::scene
