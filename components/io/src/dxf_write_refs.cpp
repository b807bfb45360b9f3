// LEADER and WIPEOUT records from their model payloads.
#include <algorithm>
#include <cmath>

#include "io/dxf_write_entities.hpp"

namespace io::dxf_write {

void write_leader_body(TagWriter& w, const doc::Leader& l) {
  w.push_text(3, l.style.empty() ? std::string_view("Standard") : std::string_view(l.style));
  w.push_int(71, l.arrow ? 1 : 0);
  w.push_int(72, l.spline ? 1 : 0);
  // Created without an annotation, no hook line.
  w.push_int(73, 3);
  w.push_int(74, 1);
  w.push_int(75, 0);
  w.push_real(40, 0.0);
  w.push_real(41, 0.0);
  w.push_int(76, static_cast<std::int64_t>(l.vertices.size()));
  for (const geom::Vec3& v : l.vertices) w.push_point3(10, v);
}

void write_wipeout_body(TagWriter& w, const doc::Wipeout& wo, const WriteContext& ctx) {
  // The boundary is held in world X and Y; the record gives it in the pixels of a one-pixel image
  // stretched over the boundary's box: world = P + (x + 0.5) U + (0.5 - y) V.
  double x0 = 0.0, y0 = 0.0, x1 = 1.0, y1 = 1.0;
  if (!wo.boundary.empty()) {
    x0 = x1 = wo.boundary.front().x;
    y0 = y1 = wo.boundary.front().y;
    for (geom::Vec2 p : wo.boundary) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  double sx = x1 - x0 > 0.0 ? x1 - x0 : 1.0, sy = y1 - y0 > 0.0 ? y1 - y0 : 1.0;
  w.push_int(90, 0);
  w.push_point3(10, {x0, y0, 0.0});
  w.push_point3(11, {sx, 0.0, 0.0});
  w.push_point3(12, {0.0, sy, 0.0});
  w.push_point2(13, 1.0, 1.0);
  w.push_text(340, "0");
  w.push_int(70, 7);
  w.push_int(280, 1);
  w.push_int(281, 50);
  w.push_int(282, 50);
  w.push_int(283, 0);
  w.push_text(360, "0");
  w.push_int(71, wo.boundary.size() == 2 ? 1 : 2);
  w.push_int(91, static_cast<std::int64_t>(wo.boundary.size()));
  for (geom::Vec2 p : wo.boundary) w.push_point2(14, (p.x - x0) / sx - 0.5, 0.5 - (p.y - y0) / sy);
  if (ctx.content_version >= DwgVersion::AC1024) w.push_int(290, 0);
}

}  // namespace io::dxf_write
