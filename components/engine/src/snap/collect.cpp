// Gathering the snap points and curves of the entities near a cursor, block members included.
#include <cmath>

#include "doc/entity/curves.hpp"
#include "doc/extents.hpp"
#include "doc/text_util.hpp"
#include "engine/snap/snap.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace engine::snap {

using geom::Vec2;

namespace {

constexpr double kTwoPi = 6.283185307179586;


bool valid(const geom::Extents& b) { return b.min.x <= b.max.x && b.min.y <= b.max.y; }
geom::Extents grown(const geom::Extents& b, double a) { return {{b.min.x - a, b.min.y - a}, {b.max.x + a, b.max.y + a}}; }
bool overlaps(const geom::Extents& a, const geom::Extents& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

void add(SnapCollection& c, std::uint32_t kind, Vec2 p) {
  if ((c.modes & kind) != 0) c.candidates.push_back({kind, p.x, p.y});
}

// The quadrant directions i·π/2 that lie on the sweep from start to end.
template <class At>
void quadrants(SnapCollection& c, double start, double end, At&& at) {
  const double s = geom::normalize_angle(end - start);
  const double allowance = s <= 1e-9 ? kTwoPi + 1e-12 : s + 1e-12;
  for (int i = 0; i < 4; ++i) {
    const double theta = i * (geom::kPi / 2);
    const double m = geom::normalize_angle(theta - start);
    if (m <= allowance || kTwoPi - m < 1e-12) add(c, SnapKind::Quadrant, at(theta));
  }
}

Vec2 ellipse_at(const geom::Ellipse& e, double t) { return geom::Ellipse::point_at(e, t); }

bool ellipse_full(const geom::Ellipse& e) {
  const double s = geom::normalize_angle(e.end - e.start);
  return s >= kTwoPi || s <= 1e-9 || std::fabs(s - kTwoPi) <= 1e-9;
}

struct SplineDomain {
  bool valid = false;
  double t0 = 0.0, t1 = 1.0;
};
SplineDomain spline_domain(const geom::Spline& s) {
  SplineDomain d;
  const std::size_t p = s.degree, n = s.control.size(), m = s.knots.size();
  if (p < m) d.t0 = s.knots[p];
  if (n < m) d.t1 = s.knots[n];
  if (p < m && n >= m) d.t1 = 1.0;
  d.valid = p >= 1 && p <= 64 && p < n && m == n + p + 1;
  for (std::size_t i = 1; d.valid && i < m; ++i)
    if (!(s.knots[i] >= s.knots[i - 1])) d.valid = false;
  return d;
}

Vec2 spline_at(const geom::Spline& s, const SplineDomain& d, double t) {
  return geom::Spline::point_at(s, std::clamp(t, std::fmin(d.t0, d.t1), std::fmax(d.t0, d.t1)), d.t0, d.t1);
}

// The justification point of a text: the insertion point for left/baseline, aligned and fit texts.
Vec2 justification_point(const doc::Text& t) {
  const bool plain = t.halign == doc::HAlign::Left && t.valign == doc::VAlign::Baseline;
  if (plain || t.halign == doc::HAlign::Aligned || t.halign == doc::HAlign::Fit || !t.align_pt) return t.insert.xy();
  return t.align_pt->xy();
}

void insertion_points(SnapCollection& c, const doc::Entity& e) {
  std::visit(doc::overloaded{
                 [&](const doc::Text& t) { add(c, SnapKind::Insertion, justification_point(t)); },
                 [&](const doc::Attrib& a) { add(c, SnapKind::Insertion, justification_point(a.text)); },
                 [&](const doc::MText& t) { add(c, SnapKind::Insertion, t.insert.xy()); },
                 [&](const doc::Insert& r) {
                   add(c, SnapKind::Insertion, r.insert.xy());
                   for (const auto& a : r.attribs)
                     if (!a.invisible) add(c, SnapKind::Insertion, justification_point(a.text));
                 },
                 [&](const doc::MLeader& m) {
                   if (m.text) add(c, SnapKind::Insertion, m.text->insert.xy());
                   if (m.block) add(c, SnapKind::Insertion, m.block->insert.xy());
                 },
                 [&](const doc::Tolerance& t) { add(c, SnapKind::Insertion, t.insert.xy()); },
                 [](const auto&) {},
             },
             e.kind);
}

std::optional<Vec2> outline_centroid(const std::vector<Vec2>& pts) {
  if (pts.size() < 3) return std::nullopt;
  double sx = 0, sy = 0, sc = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    const double ci = a.x * b.y - b.x * a.y;
    sx += (a.x + b.x) * ci;
    sy += (a.y + b.y) * ci;
    sc += ci;
  }
  if (!(std::fabs(sc) >= 1e-12)) return std::nullopt;
  return Vec2{sx / (3 * sc), sy / (3 * sc)};
}

void dimension_nodes(SnapCollection& c, const doc::Dimension& d) {
  using T = doc::DimKind::Type;
  std::vector<doc::Vec3> pts;
  switch (d.kind.type) {
    case T::Angular: pts = {d.defpt, d.p13, d.p14, d.p15, d.p16}; break;
    case T::Angular3P: pts = {d.defpt, d.p13, d.p14, d.p15}; break;
    case T::Diameter:
    case T::Radius: pts = {d.defpt, d.p15}; break;
    case T::Ordinate: pts = {d.p13, d.p14}; break;
    default: pts = {d.defpt, d.p13, d.p14};
  }
  for (const auto& p : pts) add(c, SnapKind::Node, p.xy());
}

}  // namespace

std::optional<Vec2> curve_length_midpoint(const std::function<Vec2(double)>& eval, double t0, double t1) {
  constexpr int kSteps = 512;
  const double dt = (t1 - t0) / kSteps;
  std::vector<Vec2> pts(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) pts[static_cast<std::size_t>(i)] = eval(t0 + i * dt);
  double total = 0;
  for (int i = 1; i <= kSteps; ++i) total += (pts[static_cast<std::size_t>(i)] - pts[static_cast<std::size_t>(i - 1)]).length();
  if (!(total > 0) || !std::isfinite(total)) return std::nullopt;
  double g = 0;
  for (int i = 1; i <= kSteps; ++i) {
    const double l = (pts[static_cast<std::size_t>(i)] - pts[static_cast<std::size_t>(i - 1)]).length();
    if (l > 0 && g + l >= total / 2) {
      const Vec2 p = eval(t0 + (i - 1) * dt + ((total / 2 - g) / l) * dt);
      if (!p.is_finite()) return std::nullopt;
      return p;
    }
    g += l;
  }
  return std::nullopt;
}

std::optional<Vec2> spline_length_midpoint(const geom::Spline& s) {
  const SplineDomain d = spline_domain(s);
  if (s.closed || !d.valid || !std::isfinite(d.t0) || !std::isfinite(d.t1) || !(d.t0 < d.t1)) return std::nullopt;
  return curve_length_midpoint([&](double t) { return spline_at(s, d, t); }, d.t0, d.t1);
}

std::optional<Vec2> ellipse_length_midpoint(const geom::Ellipse& e) {
  if (ellipse_full(e)) return std::nullopt;
  const double s = geom::normalize_angle(e.end - e.start);
  return curve_length_midpoint([&](double t) { return ellipse_at(e, t); }, e.start, e.start + s);
}

void curve_points(SnapCollection& c, const doc::EntityKind& kind, const geom::Curve& curve) {
  std::visit(
      doc::overloaded{
          [&](const geom::Segment& seg) {
            if (const auto* l = seg.line()) {
              add(c, SnapKind::Endpoint, l->start);
              add(c, SnapKind::Endpoint, l->end);
              add(c, SnapKind::Midpoint, Vec2::midpoint(l->start, l->end));
              return;
            }
            const geom::ArcSegment& a = *seg.arc();
            const Vec2 ps = geom::Arc::point_at_angle(a, a.start), pe = geom::Arc::point_at_angle(a, a.end);
            add(c, SnapKind::Endpoint, a.ccw ? ps : pe);
            add(c, SnapKind::Endpoint, a.ccw ? pe : ps);
            const double s = geom::normalize_angle(a.end - a.start);
            add(c, SnapKind::Midpoint, geom::Arc::point_at_angle(a, a.start + (s <= 1e-9 ? geom::kPi : s / 2)));
            add(c, SnapKind::Center, a.center);
            quadrants(c, a.start, a.end, [&](double t) { return geom::Arc::point_at_angle(a, t); });
          },
          [&](const geom::Circle& ci) {
            add(c, SnapKind::Center, ci.center);
            for (int i = 0; i < 4; ++i) {
              const double t = i * (geom::kPi / 2);
              add(c, SnapKind::Quadrant, ci.center + Vec2{std::cos(t), std::sin(t)} * ci.radius);
            }
          },
          [&](const geom::Ellipse& e) {
            add(c, SnapKind::Center, e.center);
            quadrants(c, e.start, e.end, [&](double t) { return ellipse_at(e, t); });
            if (!ellipse_full(e)) {
              add(c, SnapKind::Endpoint, ellipse_at(e, e.start));
              add(c, SnapKind::Endpoint, ellipse_at(e, e.end));
            }
            if ((c.modes & SnapKind::Midpoint) != 0)
              if (auto m = ellipse_length_midpoint(e)) add(c, SnapKind::Midpoint, *m);
          },
          [&](const geom::Spline& s) {
            if (!s.closed) {
              const SplineDomain d = spline_domain(s);
              Vec2 a, b;
              if (d.valid) {
                a = spline_at(s, d, d.t0);
                b = spline_at(s, d, d.t1);
              } else if (!s.control.empty()) {
                a = s.control.front();
                b = s.control.back();
              }
              add(c, SnapKind::Endpoint, a);
              add(c, SnapKind::Endpoint, b);
            }
            if ((c.modes & SnapKind::Midpoint) != 0)
              if (auto m = spline_length_midpoint(s)) add(c, SnapKind::Midpoint, *m);
          },
          [&](const geom::Point& p) {
            if (std::holds_alternative<doc::Point>(kind)) add(c, SnapKind::Node, p.p);
          },
          [&](const geom::Ray& r) {
            if (std::holds_alternative<doc::Ray>(kind)) add(c, SnapKind::Endpoint, r.base);
          },
          [](const geom::Polygon&) {},
      },
      static_cast<const geom::Curve::variant&>(curve));
  c.curves.push_back(curve);
}

void entity_points(SnapCollection& c, const doc::Entity& e, const geom::Affine2* m) {
  if (std::holds_alternative<doc::Hatch>(e.kind) && (c.modes & SnapKind::Hatches) == 0) return;
  if ((c.modes & SnapKind::Endpoint) != 0) {
    const doc::Solid* s = std::get_if<doc::Solid>(&e.kind);
    if (s == nullptr) s = std::get_if<doc::Trace>(&e.kind);
    if (s != nullptr)
      for (const auto& p : s->corners) add(c, SnapKind::Endpoint, m ? m->apply(p.xy()) : p.xy());
  }
  for (const auto& curve : doc::curves::entity_curves(e.kind)) {
    if (m == nullptr) {
      curve_points(c, e.kind, curve);
    } else {
      geom::Curve mapped = transformed(curve, *m);
      if (meets_aperture(mapped, c.square, c.aperture)) curve_points(c, e.kind, mapped);
    }
  }
  if ((c.modes & SnapKind::GeometricCenter) == 0) return;
  std::vector<Vec2> outline;
  if (const auto* pl = std::get_if<doc::LwPolyline>(&e.kind); pl && pl->closed)
    outline = geom::polyline::tessellate(pl->vertices, true, c.aperture / 10, 4'000'000);
  else if (const auto* sp = std::get_if<doc::Spline>(&e.kind); sp && sp->closed)
    outline = geom::Spline::tessellate(*sp, 0.001);
  if (auto g = outline_centroid(outline)) add(c, SnapKind::GeometricCenter, m ? m->apply(*g) : *g);
}

void walk_block_reference(const doc::Drawing& drawing, const doc::Insert& ref, const geom::Affine2& parent,
                          std::size_t depth, std::size_t& budget, SkipLayers excluded, const BlockVisit& visit) {
  if (depth >= kMaxDepth) return;
  const auto block = drawing.block(ref.block);
  if (!block || block->entities.empty()) return;
  const std::uint32_t cols = std::min<std::uint32_t>(ref.cols == 0 ? 1 : ref.cols, 10000);
  const std::uint32_t rows = std::min<std::uint32_t>(ref.rows == 0 ? 1 : ref.rows, 10000);
  const double co = std::cos(ref.rotation), si = std::sin(ref.rotation);
  const double sx = ref.scale.x, sy = ref.scale.y;
  const geom::Affine2 lin{sx * co, sx * si, -sy * si, sy * co, 0, 0};
  const Vec2 base = lin.apply(block->base.xy());
  for (std::uint32_t j = 0; j < rows; ++j)
    for (std::uint32_t i = 0; i < cols; ++i) {
      if (budget == 0) return;
      --budget;
      const double ox = i * ref.col_spacing, oy = j * ref.row_spacing;
      const Vec2 t = ref.insert.xy() - base + Vec2{co * ox - si * oy, si * ox + co * oy};
      const geom::Affine2 cell{lin.a, lin.b, lin.c, lin.d, t.x, t.y};
      // parent ∘ cell
      const geom::Affine2 m{parent.a * cell.a + parent.c * cell.b, parent.b * cell.a + parent.d * cell.b,
                            parent.a * cell.c + parent.c * cell.d, parent.b * cell.c + parent.d * cell.d,
                            parent.a * cell.e + parent.c * cell.f + parent.e,
                            parent.b * cell.e + parent.d * cell.f + parent.f};
      for (const auto& ep : block->entities) {
        if (budget == 0) return;
        --budget;
        const doc::Entity& e = *ep;
        if (!e.common.visible) continue;
        if (e.common.layer != "0" && (!drawing.entity_shown(e) || pick::layer_listed(excluded, e))) continue;
        if (std::holds_alternative<doc::Attrib>(e.kind)) continue;
        if (const auto* nested = std::get_if<doc::Insert>(&e.kind)) {
          walk_block_reference(drawing, *nested, m, depth + 1, budget, excluded, visit);
          continue;
        }
        visit(e, m);
      }
    }
}

std::optional<SnapCollection> collect_points(const doc::Drawing& drawing, SpaceName layout, const SpatialIndex* index,
                                             double x, double y, double aperture, std::uint32_t modes,
                                             SkipLayers excluded) {
  if (spatial::space_store(drawing, layout) == nullptr) return std::nullopt;
  SnapCollection c;
  c.aperture = aperture;
  c.modes = modes;
  c.square = (std::isnan(x) || std::isnan(y)) ? geom::Extents{{x, y}, {x, y}}
                                              : geom::Extents{{x - aperture, y - aperture}, {x + aperture, y + aperture}};
  const geom::Extents query = valid(c.square) ? grown(c.square, aperture) : c.square;
  std::size_t budget = kBlockBudget, count = 0;
  const BlockVisit member = [&](const doc::Entity& e, const geom::Affine2& m) { entity_points(c, e, &m); };
  spatial::candidates(drawing, layout, index, query, true, false,
                      [&](const doc::EntityPtr& ep, const geom::Extents* stored) {
                        const doc::Entity& e = *ep;
                        if (!drawing.entity_shown(e) || pick::layer_listed(excluded, e)) return true;
                        if (!std::holds_alternative<doc::Ray>(e.kind) && !std::holds_alternative<doc::XLine>(e.kind)) {
                          const geom::Extents b = stored ? *stored : doc::extents::entity_extents(drawing, e);
                          if (!valid(c.square) || !valid(b) || !overlaps(grown(b, aperture), c.square)) return true;
                        }
                        if (++count > kMaxEntities) return false;
                        if ((modes & SnapKind::Insertion) != 0) insertion_points(c, e);
                        entity_points(c, e, nullptr);
                        if (const auto* ref = std::get_if<doc::Insert>(&e.kind)) {
                          walk_block_reference(drawing, *ref, geom::Affine2{}, 0, budget, excluded, member);
                        } else if (const auto* d = std::get_if<doc::Dimension>(&e.kind)) {
                          if (d->block && drawing.block(*d->block)) {
                            doc::Insert self;
                            self.block = *d->block;
                            self.insert = drawing.block(*d->block)->base;
                            walk_block_reference(drawing, self, geom::Affine2{}, 0, budget, excluded, member);
                          }
                          // Without a geometry block the display geometry of the dimension would be
                          // walked; the scene builder that draws it is not part of this build.
                          dimension_nodes(c, *d);
                        }
                        return true;
                      });
  return c;
}

}  // namespace engine::snap
