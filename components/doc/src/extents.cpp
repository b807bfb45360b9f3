#include "doc/extents.hpp"

#include <algorithm>
#include <cmath>

#include "doc/annoscale.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity/tolerance.hpp"
#include "doc/entity_geometry.hpp"
#include "geom/angle.hpp"
#include "doc/table_fragments.hpp"
#include "geom/polyline.hpp"

namespace doc::extents {

namespace {
using geom::Extents;

// Per-axis smaller and larger of two values, a NaN ignored on that axis; infinities are kept.
Extents axis_box(Vec2 a, Vec2 b) {
  return {{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

Extents from_curves(const EntityKind& kind) {
  Extents box;
  for (const auto& c : curves::entity_curves(kind)) box = Extents::united(box, curve_extents(c));
  return box;
}

Extents lw_polyline(const LwPolyline& pl) {
  Extents box = geom::polyline::bounds(pl.vertices, pl.closed);
  const std::size_t n = pl.vertices.size();
  const std::size_t segs = n == 0 ? 0 : (pl.closed ? n : n - 1);
  const double cw = pl.const_width;
  auto half = [](double w) { return std::isfinite(w) && w > 0.0 ? w / 2 : 0.0; };
  for (std::size_t i = 0; i < segs; ++i) {
    const auto& v = pl.vertices[i];
    const auto& w = pl.vertices[(i + 1) % n];
    double hs, he;
    if (cw > 0.0) {
      hs = he = std::isfinite(cw) ? cw / 2 : 0.0;
    } else {
      hs = half(v.start_width);
      he = half(v.end_width);
    }
    if (hs == 0.0 && he == 0.0) continue;
    auto arc = geom::bulge::arc(v.p, w.p, v.bulge);
    if (!arc) {
      const Vec2 d = w.p - v.p;
      const double len = d.length();
      if (!(len > 1e-9)) continue;
      const Vec2 nrm = Vec2{-d.y, d.x} / len;
      for (Vec2 p : {v.p + nrm * hs, v.p - nrm * hs, w.p + nrm * he, w.p - nrm * he}) box.include_point(p);
      continue;
    }
    // A wide arc: sample the centre line and push each sample out and in by the local half width.
    const double r = arc->radius;
    const double tol = (r + std::max(hs, he)) * 0.0001;
    std::vector<Vec2> pts;
    geom::Arc::points_within(*arc, tol, pts);
    const double m = static_cast<double>(std::max<std::size_t>(pts.size(), 2) - 1);
    Extents band;
    for (std::size_t j = 0; j < pts.size(); ++j) {
      double f = static_cast<double>(j) / m;
      if (!arc->ccw) f = 1.0 - f;
      const double h = hs + f * (he - hs);
      const Vec2 off = pts[j] - arc->center;
      const double dist = off.length();
      const Vec2 u = dist > 1e-9 ? off / dist : Vec2{};
      band.include_point(arc->center + u * (r + h));
      band.include_point(arc->center + u * (r - h));
    }
    if (!band.is_empty()) {
      band.min -= Vec2{tol, tol};
      band.max += Vec2{tol, tol};
      box = Extents::united(box, band);
    }
  }
  return box;
}

Extents image(const Image& im) {
  const Vec2 o = im.insert.xy(), u = im.u.xy() * im.size.x, v = im.v.xy() * im.size.y;
  Extents box;
  for (Vec2 p : {o, o + u, o + v, o + u + v}) box.include_point(p);
  return box;
}

Extents table(const Table& t) {
  if (table_is_broken(t)) return table_extents(t);
  double w = 0.0, h = 0.0;
  for (double c : t.col_widths) w += c;
  for (double r : t.row_heights) h += r;
  return axis_box({t.insert.x, t.insert.y - h}, {t.insert.x + w, t.insert.y});
}

Extents tolerance(const Drawing& drawing, const Tolerance& t) {
  const auto metrics = tolerance_text_metrics(t, drawing.dim_styles, drawing.text_styles, drawing.header);
  double angle = 0.0;
  if (std::hypot(t.dir.x, t.dir.y) > 1e-12) {
    const double a = std::atan2(t.dir.y, t.dir.x);
    if (std::isfinite(a)) angle = geom::normalize_angle(a);
  }
  const TextMeasure measure = [](std::string_view text, double height) { return text_width(text, height).first; };
  return layout_tolerance_frame(t.text, t.insert.xy(), angle, metrics.height, metrics.gap, measure).bounds;
}

Extents unknown(const Drawing& drawing, const Entity& e, const Unknown& u) {
  if (!is_ole2frame(u.dxf_type)) return from_curves(e.kind);
  (void)drawing;
  auto c = ole_frame_corners(u.tags);
  Extents box;
  if (!c) return box;
  for (Vec2 p : {Vec2{c->x10, c->y20}, Vec2{c->x11, c->y20}, Vec2{c->x11, c->y21}, Vec2{c->x10, c->y21}}) {
    box.include_point(p);
  }
  return box;
}
}  // namespace

Extents curve_extents(const geom::Curve& curve) {
  return std::visit(overloaded{
                        [](const geom::Segment& s) -> Extents {
                          if (const auto* l = s.line()) return axis_box(l->start, l->end);
                          return geom::Arc::bounds(*s.arc());
                        },
                        [](const geom::Circle& c) {
                          const Vec2 r{c.radius, c.radius};
                          return axis_box(c.center - r, c.center + r);
                        },
                        [](const geom::Ellipse& e) { return geom::Ellipse::bounds(e); },
                        [](const geom::Spline& s) { return geom::Spline::bounds(s); },
                        [](const geom::Point& p) {
                          Extents box;
                          box.include_point(p.p);
                          return box;
                        },
                        [](const geom::Ray&) { return Extents{}; },
                        [](const geom::Polygon& poly) {
                          Extents box;
                          for (Vec2 p : poly.points) box.include_point(p);
                          return box;
                        },
                    },
                    curve);
}

Extents kind_extents(const Drawing& drawing, const Entity& e, std::size_t depth, bool include_off_layers,
                     BlockExtentsCache& cache) {
  return std::visit(overloaded{
                        [&](const LwPolyline& pl) { return lw_polyline(pl); },
                        [&](const Image& im) { return image(im); },
                        [&](const Table& t) { return table(t); },
                        [&](const Unknown& u) { return unknown(drawing, e, u); },
                        [&](const Tolerance& t) { return tolerance(drawing, t); },
                        [&](const Text& t) { return text_kind_box(e, t); },
                        [&](const MText& m) { return mtext_kind_box(e, m); },
                        [&](const Attrib& a) { return attdef_box(a); },
                        [&](const Insert& i) { return insert_box(drawing, i, depth, include_off_layers, cache); },
                        [&](const Dimension& d) {
                          return dimension_box(drawing, d, depth, include_off_layers, cache);
                        },
                        [&](const MLeader& m) { return mleader_box(drawing, m, depth, include_off_layers, cache); },
                        [&](const auto&) { return from_curves(e.kind); },
                    },
                    e.kind);
}

Extents entity_extents_in(const Drawing& drawing, const Entity& entity, std::size_t depth, bool include_off_layers,
                          BlockExtentsCache& cache) {
  if (depth > 0) return kind_extents(drawing, entity, depth, include_off_layers, cache);
  const AnnoVisibility vis = drawing.annotative_visibility(entity);
  switch (vis.kind) {
    case AnnoVisibility::Kind::Hidden: return {};
    case AnnoVisibility::Kind::Shown: {
      const Entity scaled = annoscale::scaled_entity(entity, vis.factor);
      return kind_extents(drawing, scaled, 0, include_off_layers, cache);
    }
    case AnnoVisibility::Kind::NotAnnotative: break;
  }
  return kind_extents(drawing, entity, 0, include_off_layers, cache);
}

Extents entity_extents(const Drawing& drawing, const Entity& entity) {
  BlockExtentsCache cache;
  return entity_extents_in(drawing, entity, 0, false, cache);
}

}  // namespace doc::extents

namespace doc {

geom::Extents Drawing::extents(std::optional<std::string_view> layout_name) const {
  geom::Extents out;
  const EntityStore* store = space(layout_name);
  if (!store) return out;
  extents::BlockExtentsCache cache;
  for (const auto& e : *store) {
    if (!counts_for_extents(*e)) continue;
    const geom::Extents b = extents::entity_extents_in(*this, *e, 0, true, cache);
    // Rejects empty boxes and any NaN bound.
    if (!(b.min.x <= b.max.x && b.min.y <= b.max.y)) continue;
    out = geom::Extents::united(out, b);
  }
  return out;
}

}  // namespace doc
