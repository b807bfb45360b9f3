// The per-entity emitter: turns each kind of entity into strokes, fills, dots and infinite lines.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "doc/entity/helix.hpp"
#include "doc/entity/mline.hpp"
#include "geom/polyline.hpp"
#include "render/dim_graphics.hpp"
#include "render/plot_style.hpp"
#include "render/scene.hpp"
#include "scene_style.hpp"

namespace render::scene {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr std::uint32_t kMaxDepth = 16;

// Segments for a sweep of an arc of radius r so that no chord strays further than tol from it.
std::size_t arc_segments(double r, double sweep, double tol) {
  if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(sweep)) return 1;
  const double t = std::clamp(tol, r * 1e-6, r);
  const double step = 2.0 * std::acos(1.0 - t / r);
  const double n = step > 0.0 ? std::ceil(std::abs(sweep) / step) : 1024.0;
  return static_cast<std::size_t>(std::clamp(n, 4.0, 1024.0));
}

// Points of the ellipse c + a·cos t + b·sin t for t from t0 over sweep (a circle when a ⟂ b, |a| = |b|).
void conic_points(geom::Vec2 c, geom::Vec2 a, geom::Vec2 b, double t0, double sweep, double tol,
                  std::vector<geom::Vec2>& out) {
  const double r = std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
  const std::size_t n = arc_segments(r, sweep, tol);
  out.clear();
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double t = t0 + sweep * static_cast<double>(i) / static_cast<double>(n);
    const double ct = std::cos(t), st = std::sin(t);
    out.push_back({c.x + a.x * ct + b.x * st, c.y + a.y * ct + b.y * st});
  }
}

double ccw_sweep(double start, double end) {
  double s = std::fmod(end - start, kTwoPi);
  if (s <= 1e-12) s += kTwoPi;
  return s;
}

geom::Vec2 xy(const geom::Vec3& p) { return {p.x, p.y}; }

// Matrix product m·n (apply n first).
geom::Affine2 compose(const geom::Affine2& m, const geom::Affine2& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

void emit_block(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e, const EntityStyle& st,
                const doc::Block& block, const geom::Affine2& local) {
  if (ctx.depth + 1 >= kMaxDepth) return;
  EmitContext child = ctx;
  child.depth = ctx.depth + 1;
  child.parent_layer = st.layer_name;
  child.block_color = st.color;
  child.block_width = st.width;
  child.block_named_style_found = b.named_style_found;
  child.block_named_style = b.named_style;
  const doc::Linetype* lt = entity_linetype(ctx, e, st.layer);
  child.block_linetype = lt ? std::string_view(lt->name) : std::string_view("Continuous");
  child.ltscale = ctx.ltscale * e.common.ltscale;
  child.transform = compose(ctx.transform, local);
  for (const doc::EntityPtr& inner : block.entities) {
    if (b.settings && b.settings->cancel && b.settings->cancel->load(std::memory_order_relaxed)) return;
    if (std::holds_alternative<doc::Attrib>(inner->kind)) continue;  // attribute definitions are not drawn
    ++b.scene.nested_count;
    emit_entity(b, child, *inner);
  }
}

void emit_insert(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e, const EntityStyle& st,
                 const doc::Insert& ins) {
  const auto block = ctx.drawing->block(ins.block);
  if (block) {
    const double c = std::cos(ins.rotation), s = std::sin(ins.rotation);
    // Clipping boundaries that show the outside are not applied: the whole reference is drawn.
    std::optional<std::vector<geom::Vec2>> clip;
    if (ins.clip && !ins.clip->inverted && doc::ClipBoundary::is_active(*ins.clip))
      clip = doc::ClipBoundary::polygon(*ins.clip);
    const std::uint32_t cols = std::clamp<std::uint32_t>(ins.cols, 1, 1000);
    const std::uint32_t rows = std::clamp<std::uint32_t>(ins.rows, 1, 1000);
    for (std::uint32_t r = 0; r < rows; ++r)
      for (std::uint32_t k = 0; k < cols; ++k) {
        // insert + R·(S·(p − base) + array offset)
        const double ox = k * ins.col_spacing, oy = r * ins.row_spacing;
        const double sx = ins.scale.x, sy = ins.scale.y;
        geom::Affine2 m{c * sx, s * sx, -s * sy, c * sy, 0.0, 0.0};
        const geom::Vec2 t{-sx * block->base.x + ox, -sy * block->base.y + oy};
        m.e = c * t.x - s * t.y + ins.insert.x;
        m.f = s * t.x + c * t.y + ins.insert.y;
        if (!clip) {
          emit_block(b, ctx, e, st, *block, m);
          continue;
        }
        // A clipped reference is drawn on its own, then only its part inside the boundary is kept.
        Scene whole = std::exchange(b.scene, Scene{});
        emit_block(b, ctx, e, st, *block, m);
        Scene part = std::exchange(b.scene, std::move(whole));
        const geom::Affine2 to_output = compose(ctx.transform, m);
        std::vector<geom::Vec2> outline;
        outline.reserve(clip->size());
        for (const geom::Vec2 q : *clip) outline.push_back(to_output.apply(q));
        if (const auto poly = ClipPolygon::make(std::move(outline))) append_clipped(b.scene, part, *poly);
        else b.scene.append(part);
      }
  }
  for (const doc::Attrib& a : ins.attribs) {
    if (a.invisible) continue;
    emit_text(b, ctx, e, &a, st.color);
  }
}

}  // namespace

std::optional<BulgeArc> bulge_arc(geom::Vec2 p, geom::Vec2 q, double bulge) {
  const geom::Vec2 d{q.x - p.x, q.y - p.y};
  if (!(std::abs(bulge) > 1e-12) || !std::isfinite(bulge) || (d.x == 0.0 && d.y == 0.0)) return std::nullopt;
  // The centre lies off the chord's middle by (1 - b²) / 4b of the chord, turned left.
  const double k = (1.0 - bulge * bulge) / (4.0 * bulge);
  BulgeArc a;
  a.centre = {(p.x + q.x) / 2 - d.y * k, (p.y + q.y) / 2 + d.x * k};
  a.radius = std::hypot(p.x - a.centre.x, p.y - a.centre.y);
  a.start = std::atan2(p.y - a.centre.y, p.x - a.centre.x);
  a.sweep = 4.0 * std::atan(bulge);
  return a;
}

std::size_t BulgeArc::segments(double tol) const { return arc_segments(radius, sweep, tol); }

geom::Vec2 BulgeArc::at(std::size_t j, std::size_t n) const {
  const double a = start + sweep * static_cast<double>(j) / static_cast<double>(n);
  return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
}

void bulge_points(std::span<const geom::PolyVertex> v, bool closed, double tol, std::vector<geom::Vec2>& out) {
  if (v.empty()) return;
  out.push_back(v[0].p);
  const std::size_t segments = closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const geom::Vec2 p = v[i].p, q = v[(i + 1) % v.size()].p;
    if (const auto arc = bulge_arc(p, q, v[i].bulge)) {
      const std::size_t n = arc->segments(tol);
      for (std::size_t j = 1; j < n; ++j) out.push_back(arc->at(j, n));
    }
    out.push_back(q);
  }
}

void emit_entity(SceneBuilder& b, const EmitContext& ctx, const doc::Entity& e) {
  if (b.settings && b.settings->cancel && b.settings->cancel->load(std::memory_order_relaxed)) return;
  if (b.budget && b.reserved == 0 && b.budget->load(std::memory_order_relaxed) >= b.budget_limit) {
    b.scene.truncated = true;
    return;
  }
  const EntityStyle st = entity_style(b, ctx, e);
  if (!entity_drawn(ctx, e, st.layer, st.layer_name)) return;
  const std::uint8_t saved_transparency = b.transparency;
  const bool saved_found = b.named_style_found;
  const std::uint32_t saved_named = b.named_style;
  if (b.plot_styles) {
    const auto n = plot_style::named_style_index(*b.plot_styles, *ctx.drawing,
                                                 {ctx.block_named_style_found, ctx.block_named_style}, ctx.parent_layer,
                                                 e.common);
    b.named_style_found = n.found;
    b.named_style = n.index;
  }
  if (!b.settings || b.settings->show_transparency) b.transparency = st.transparency;
  const std::size_t first_prim = b.scene.prims.size();
  std::vector<geom::Vec2>& pts = b.scratch;
  const double tol = b.chord_tolerance;
  const PrimColor col = st.color;
  const float w = st.width;
  const doc::Linetype* lt = entity_linetype(ctx, e, st.layer);
  // A plot style may draw the entity solid or in a linetype of its own.
  if (b.plot_styles) {
    if (const auto* over = plot_style::linetype(*b.plot_styles, col, {b.named_style_found, b.named_style}))
      lt = over->solid ? nullptr : &over->linetype;
  }
  const double lt_scale = ctx.ltscale * e.common.ltscale;
  auto draw = [&](std::span<const geom::Vec2> p) { push_dashed(b, ctx, col, w, lt, lt_scale, p); };

  std::visit(
      doc::overloaded{
          [&](const doc::Line& l) {
            const geom::Vec2 two[2] = {xy(l.a), xy(l.b)};
            draw(two);
          },
          [&](const doc::Point& p) { emit_point(b, ctx, col, w, p); },
          [&](const doc::Circle& c) {
            conic_points(xy(c.center), {c.radius, 0.0}, {0.0, c.radius}, 0.0, kTwoPi, tol, pts);
            draw(pts);
          },
          [&](const doc::Arc& a) {
            conic_points(xy(a.center), {a.radius, 0.0}, {0.0, a.radius}, a.start, ccw_sweep(a.start, a.end), tol, pts);
            draw(pts);
          },
          [&](const doc::Ellipse& el) {
            const geom::Vec2 major = xy(el.major);
            const geom::Vec2 minor{-major.y * el.ratio, major.x * el.ratio};
            const double sweep = std::abs(el.end - el.start - kTwoPi) < 1e-12 ? kTwoPi : ccw_sweep(el.start, el.end);
            conic_points(xy(el.center), major, minor, el.start, sweep, tol, pts);
            draw(pts);
          },
          [&](const doc::LwPolyline& pl) {
            if (pl.vertices.size() == 1) {
              b.push_dot(ctx, col, pl.vertices[0].p);
              return;
            }
            const bool wide = pl.const_width > 0.0 || std::ranges::any_of(pl.vertices, [](const geom::PolyVertex& v) {
                                return v.start_width > 0.0 || v.end_width > 0.0;
                              });
            if (wide && (!b.settings || b.settings->show_fills)) {
              pts.clear();
              wide_polyline_triangles(pl.vertices, pl.closed, pl.const_width, tol, pts);
              b.push_fill(ctx.pick_id, col, pts, ctx.transform);
              return;
            }
            pts.clear();
            bulge_points(pl.vertices, pl.closed, tol, pts);
            draw(pts);
          },
          [&](const doc::Polyline3d& pl) {
            pts.clear();
            for (const geom::Vec3& p : pl.points) pts.push_back(xy(p));
            if (pl.closed && !pts.empty()) pts.push_back(pts.front());
            draw(pts);
          },
          [&](const doc::Spline& s) {
            if (!doc::Spline::is_well_formed(s)) {
              draw(s.fit.size() >= 2 ? s.fit : s.control);
              return;
            }
            const std::vector<geom::Vec2> flat = doc::Spline::tessellate(s, tol);
            draw(flat);
          },
          [&](const doc::Helix& h) {
            // Drawn in plan: the spiral its spline traces.
            const geom::Spline spiral = doc::helix_spline(doc::helix_sanitized(h));
            if (geom::Spline::is_well_formed(spiral)) draw(geom::Spline::tessellate(spiral, tol));
          },
          [&](const doc::MLine& m) {
            for (const geom::PathSegment& seg : doc::mline::curves(m)) {
              pts.clear();
              geom::PathSegment::tessellate(seg, tol, pts);
              draw(pts);
            }
          },
          [&](const doc::Ray& r) { b.push_xline(ctx, col, xy(r.base), xy(r.dir), true); },
          [&](const doc::XLine& r) { b.push_xline(ctx, col, xy(r.base), xy(r.dir), false); },
          [&](const doc::Insert& ins) { emit_insert(b, ctx, e, st, ins); },
          [&](const doc::Dimension& d) {
            // The dimension's block holds its lines, arrowheads and text as written; one without
            // a block (or whose block is gone or empty) is drawn from its own graphics.
            if (d.block) {
              if (const auto block = ctx.drawing->block(*d.block); block && !block->entities.empty()) {
                emit_block(b, ctx, e, st, *block, geom::Affine2{});
                return;
              }
            }
            emit_dimension(b, ctx, st, d, lt, lt_scale);
          },
          [&](const doc::Leader& l) {
            pts.clear();
            for (const geom::Vec3& p : l.vertices) pts.push_back(xy(p));
            draw(pts);
            if (l.vertices.size() < 2 || !l.arrow) return;
            const doc::DimStyle* ds = ctx.drawing->dim_style(l.style);
            const double size = (ds ? ds->arrow_size : 0.18) * dim::effective_scale(*ctx.drawing, ds);
            const dim::ArrowKind kind = dim::arrow_kind(ds ? std::string_view(ds->leader_arrow_block) : std::string_view());
            const geom::Vec2 a = xy(l.vertices[0]), d = a - xy(l.vertices[1]);
            const geom::Vec2 dir = d.length() <= 1e-9 ? geom::Vec2{} : d / d.length();
            const dim::ArrowGeometry geo = dim::arrow_geometry(kind, a, dir, size);
            for (const auto& o : geo.outlines) b.push_polyline(ctx, col, w, o);
            if (!geo.fill.empty()) b.push_fill(ctx.pick_id, col, geo.fill, ctx.transform);
          },
          [&](const doc::MLeader& ml) {
            for (const auto& leader : ml.leaders) {
              pts.clear();
              for (const geom::Vec3& p : leader) pts.push_back(xy(p));
              b.push_polyline(ctx, col, w, pts);  // leader lines never take a linetype
              if (pts.size() < 2) continue;
              const double s = ml.arrow_size;
              const geom::Vec2 d = pts[0] - pts[1];
              const geom::Vec2 u = d.length() <= 1e-9 ? geom::Vec2{} : d / d.length(), n{-u.y, u.x};
              const geom::Vec2 tri[3] = {pts[0], pts[0] - u * s + n * (s / 6), pts[0] - u * s - n * (s / 6)};
              b.push_fill(ctx.pick_id, col, tri, ctx.transform);
            }
            if (ml.text) {
              const geom::Vec2 land = xy(ml.landing);
              const double sign = land.x > ml.text->insert.x ? -1.0 : 1.0;
              const geom::Vec2 landing[2] = {land, land + geom::Vec2{sign * ml.dogleg, 0.0}};
              b.push_polyline(ctx, col, w, landing);
              emit_mtext(b, ctx, *ml.text, col, w);
            } else if (ml.block && ml.dogleg > 0 && !ml.leaders.empty()) {
              const geom::Vec2 land = xy(ml.landing);
              const double sign = land.x > ml.block->insert.x ? -1.0 : 1.0;
              const geom::Vec2 landing[2] = {land, land + geom::Vec2{sign * ml.dogleg, 0.0}};
              b.push_polyline(ctx, col, w, landing);
            }
            if (ml.block) emit_insert(b, ctx, e, st, *ml.block);
          },
          [&](const doc::Solid& s) {
            if (b.settings && !b.settings->show_fills) return;
            const auto& c = s.corners;
            const geom::Vec2 tri[6] = {xy(c[0]), xy(c[1]), xy(c[2]), xy(c[1]), xy(c[3]), xy(c[2])};
            b.push_fill(ctx.pick_id, col, tri, ctx.transform);
          },
          [&](const doc::Trace& s) {
            const auto& c = s.corners;
            const geom::Vec2 tri[6] = {xy(c[0]), xy(c[1]), xy(c[2]), xy(c[1]), xy(c[3]), xy(c[2])};
            b.push_fill(ctx.pick_id, col, tri, ctx.transform);
          },
          [&](const doc::Face3d& f) {
            pts.clear();
            for (int i = 0; i < 4; ++i) {
              if (f.hidden_edges & (1u << i)) {
                draw(pts);
                pts.clear();
                continue;
              }
              if (pts.empty()) pts.push_back(xy(f.corners[i]));
              pts.push_back(xy(f.corners[(i + 1) % 4]));
            }
            draw(pts);
          },
          [&](const doc::Hatch& h) { emit_hatch(b, ctx, col, h); },
          [&](const doc::Region& r) {
            for (const doc::HatchLoop& loop : r.loops) {
              pts.clear();
              bulge_points(loop.vertices, true, tol, pts);
              draw(pts);
            }
          },
          [&](const doc::Wipeout& wo) {
            if (wo.boundary.size() < 3) return;
            std::vector<std::vector<geom::Vec2>> rings{wo.boundary};
            pts.clear();
            triangulate(rings, pts);
            b.push_fill(ctx.pick_id, col, pts, ctx.transform, PrimKind::Mask);
          },
          [&](const doc::Image& im) {
            // The raster itself needs the image decoder; its frame shows where it lies.
            const geom::Vec2 o = xy(im.insert), u = xy(im.u), v = xy(im.v);
            const double sx = im.size.x, sy = im.size.y;
            const geom::Vec2 frame[5] = {o,
                                         {o.x + u.x * sx, o.y + u.y * sx},
                                         {o.x + u.x * sx + v.x * sy, o.y + u.y * sx + v.y * sy},
                                         {o.x + v.x * sy, o.y + v.y * sy},
                                         o};
            b.push_polyline(ctx, col, w, frame);
          },
          [&](const doc::Text&) { emit_text(b, ctx, e, nullptr, col); },
          [&](const doc::MText& m) { emit_mtext(b, ctx, m, col, w); },
          [&](const doc::Attrib&) { emit_text(b, ctx, e, nullptr, col); },
          [&](const doc::Table& t) { emit_table(b, ctx, t, col, w); },
          [&](const doc::Tolerance& t) { emit_tolerance(b, ctx, t, col, w); },
          [&](const auto&) {},
      },
      e.kind);

  b.transparency = saved_transparency;
  b.named_style_found = saved_found;
  b.named_style = saved_named;
  stamp_layer(b, ctx, st.layer, first_prim);
}

}  // namespace render::scene
