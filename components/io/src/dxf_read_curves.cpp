// Curve, point and face records: LINE, POINT, CIRCLE, ARC, ELLIPSE, RAY, XLINE, SOLID, TRACE, 3DFACE, LWPOLYLINE.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dxf_read_arms.hpp"
#include "io/dxf_read_ocs.hpp"
#include "io/dxf_tags_read.hpp"

namespace io::dxf_read {

using quill_dxf::DxfTag;

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}  // namespace

doc::EntityKind convert_line(TagSpan tags) { return doc::Line{tag_point(tags, 10), tag_point(tags, 11)}; }

doc::EntityKind convert_point(TagSpan tags) {
  return doc::Point{tag_point(tags, 10), tag_f64_or(tags, 50, 0.0) * kDeg};
}

doc::EntityKind convert_circle(TagSpan tags, const doc::Common& props) {
  return doc::Circle{ocs::to_wcs(props.extrusion, tag_point(tags, 10)), std::fabs(tag_f64_or(tags, 40, 1.0))};
}

doc::EntityKind convert_arc(TagSpan tags, const doc::Common& props) {
  doc::Arc a;
  a.center = ocs::to_wcs(props.extrusion, tag_point(tags, 10));
  a.radius = std::fabs(tag_f64_or(tags, 40, 1.0));
  double start = tag_f64_or(tags, 50, 0.0) * kDeg;
  double end = tag_f64_or(tags, 51, 360.0) * kDeg;
  if (props.extrusion.z < 0) {
    a.start = norm_angle(std::numbers::pi - end);
    a.end = norm_angle(std::numbers::pi - start);
  } else {
    a.start = start;
    a.end = end;
  }
  return a;
}

doc::EntityKind convert_ellipse(TagSpan tags, const doc::Common& props) {
  doc::Ellipse e;
  e.center = tag_point(tags, 10);
  e.major = tag_point(tags, 11);
  double ratio = tag_f64_or(tags, 40, 1.0);
  e.ratio = std::clamp(ratio, 1e-9, 1.0);
  double start = tag_f64_or(tags, 41, 0.0);
  double end = tag_f64_or(tags, 42, kTwoPi);
  e.start = start;
  e.end = end;
  if (props.extrusion.z < 0) {
    double d = end - start;
    double s = norm_angle(d);
    bool full = !std::isfinite(d) || s <= 1e-9 || std::fabs(s - kTwoPi) <= 1e-9;
    if (!full) {
      e.start = norm_angle(-end);
      e.end = norm_angle(-start);
    }
  }
  return e;
}

doc::EntityKind convert_ray(TagSpan tags, bool xline) {
  doc::RayLine r{tag_point(tags, 10), tag_point(tags, 11)};
  if (xline) return doc::XLine{r};
  return doc::Ray{r};
}

doc::EntityKind convert_solid(TagSpan tags, const doc::Common& props, bool trace) {
  std::array<geom::Vec3, 4> c{tag_point(tags, 10), tag_point(tags, 11), tag_point(tags, 12), {}};
  c[3] = first_tag(tags, 13) ? tag_point(tags, 13) : c[2];
  c = ocs::corners_to_wcs(c, props);
  if (trace) return doc::Trace{doc::Solid{c}};
  return doc::Solid{c};
}

doc::EntityKind convert_3dface(TagSpan tags) {
  doc::Face3d f;
  f.corners = {tag_point(tags, 10), tag_point(tags, 11), tag_point(tags, 12), tag_point(tags, 13)};
  f.hidden_edges = static_cast<std::uint8_t>(tag_int(tags, 70).value_or(0) & 0xFF);
  return f;
}

doc::LwPolyline convert_lwpolyline(TagSpan tags, doc::Common& props) {
  doc::LwPolyline pl;
  std::optional<geom::PolyVertex> cur;
  for (const DxfTag& t : tags) {
    switch (t.code) {
      case 10:
        if (cur) pl.vertices.push_back(*cur);
        cur = geom::PolyVertex{{t.value.as_f64(), 0.0}, 0.0, 0.0, 0.0};
        break;
      case 20:
        if (cur) cur->p.y = t.value.as_f64();
        break;
      case 40:
        if (cur) cur->start_width = t.value.as_f64();
        break;
      case 41:
        if (cur) cur->end_width = t.value.as_f64();
        break;
      case 42:
        if (cur) cur->bulge = t.value.as_f64();
        break;
      default: break;
    }
  }
  if (cur) pl.vertices.push_back(*cur);
  std::int64_t flags = tag_int(tags, 70).value_or(0);
  pl.closed = flags & 1;
  pl.plinegen = flags & 128;
  pl.elevation = tag_f64_or(tags, 38, 0.0);
  pl.const_width = tag_f64_or(tags, 43, 0.0);
  finish_lwpolyline(pl, props);
  return pl;
}

void finish_lwpolyline(doc::LwPolyline& pl, doc::Common& props) {
  if (ocs::polyline_needs_transform(props.extrusion, pl.vertices, pl.elevation, pl.closed)) {
    ocs::WorldPolyline w = ocs::polyline_to_wcs(props.extrusion, pl.elevation, pl.vertices, pl.closed);
    pl.vertices = std::move(w.vertices);
    pl.elevation = w.elevation;
    props.extrusion = {0.0, 0.0, 1.0};
  } else if (props.extrusion.z < 0) {
    for (geom::PolyVertex& v : pl.vertices) {
      v.p.x = -v.p.x;
      v.bulge = -v.bulge;
    }
  }
}

}  // namespace io::dxf_read
