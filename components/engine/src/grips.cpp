#include "engine/grips.hpp"

#include <cmath>

#include "doc/grip_points.hpp"
#include "doc/transform.hpp"
#include "geom/angle.hpp"
#include "geom/arc.hpp"
#include "geom/spline_fit.hpp"

namespace engine::grips {

using geom::Vec2;
using Kind = std::optional<doc::EntityKind>;

namespace {

constexpr double kTwoPi = geom::kTwoPi;

double angle_of(Vec2 v) { return geom::normalize_angle(std::atan2(v.y, v.x)); }
void set_xy(doc::Vec3& p, Vec2 q) {
  p.x = q.x;
  p.y = q.y;
}

Kind move_arc_grip(const doc::Arc& a, std::size_t index, Vec2 point) {
  auto pts = doc::grip_points(a);
  pts[index] = point;
  const auto arc = geom::Arc::through_points(pts[0], pts[1], pts[2]);
  if (!arc) return std::nullopt;
  doc::Arc out = a;
  out.center = doc::Vec3{arc->center.x, arc->center.y, 0};
  out.radius = arc->radius;
  out.start = arc->start;
  out.end = arc->end;
  return out;
}

void shift_params(doc::Ellipse& e) {
  const double s = geom::normalize_angle(e.end - e.start);
  if (s <= 1e-9 || s >= kTwoPi || std::fabs(s - kTwoPi) <= 1e-9) return;
  e.start = geom::normalize_angle(e.start - geom::kPi / 2);
  e.end = geom::normalize_angle(e.end - geom::kPi / 2);
}

Kind move_ellipse_axis_grip(const doc::Ellipse& e, std::size_t index, Vec2 p) {
  doc::Ellipse out = e;
  const Vec2 c = e.center.xy(), M = e.major.xy();
  const double g = M.length(), r = e.ratio;
  if (index == 1 || index == 3) {
    const Vec2 v = index == 1 ? p - c : c - p;
    const double lv = v.length();
    if (!(lv > 1e-9)) return std::nullopt;
    const double m = r * g;
    if (lv >= m) {
      out.major = {v.x, v.y, 0};
      out.ratio = std::clamp(m / lv, 1e-9, 1.0);
    } else {
      const Vec2 nm = Vec2{-v.y, v.x} * (m / lv);
      out.major = {nm.x, nm.y, 0};
      out.ratio = std::clamp(lv / m, 1e-9, 1.0);
      shift_params(out);
    }
    return out;
  }
  const Vec2 u = M / g;
  const double h = std::fabs(u.x * (p.y - c.y) - u.y * (p.x - c.x));
  if (!(h > 1e-9)) return std::nullopt;
  if (g >= h) {
    out.ratio = std::clamp(h / g, 1e-9, 1.0);
  } else {
    const Vec2 nm = Vec2{-u.y, u.x} * h;
    out.major = {nm.x, nm.y, 0};
    out.ratio = std::clamp(g / h, 1e-9, 1.0);
    shift_params(out);
  }
  return out;
}

Kind move_polyline_grip(const doc::LwPolyline& pl, std::size_t index, Vec2 point, Vec2 d) {
  const auto role = doc::polyline_grip_role(pl, index);
  if (!role) return std::nullopt;
  doc::LwPolyline out = pl;
  const std::size_t n = out.vertices.size();
  if (!role->midpoint) {
    out.vertices[role->index].p = point;
    return out;
  }
  auto& a = out.vertices[role->index];
  auto& b = out.vertices[(role->index + 1) % n];
  if (std::fabs(a.bulge) <= 1e-12) {
    a.p += d;
    b.p += d;
  } else {
    a.bulge = bulge_through(a.p, point, b.p);
  }
  return out;
}

// Mutable access to the attribute or leader vertex a grip names.
Kind edit_default(const doc::EntityKind& kind, Vec2 d) { return translated(kind, d); }

}  // namespace

double bulge_through(Vec2 start, Vec2 through, Vec2 end) {
  const auto arc = geom::Arc::through_points(start, through, end);
  if (!arc) return 0.0;
  double t = geom::normalize_angle(arc->end - arc->start);
  if (t <= 1e-9) t = kTwoPi;
  const Vec2 s = geom::Arc::point_at_angle(*arc, arc->start);
  const double b = std::tan(t / 4);
  return (s - start).length() <= std::fmax(arc->radius, 1.0) * 1e-6 ? b : -b;
}

doc::EntityKind translated(const doc::EntityKind& kind, Vec2 d) {
  doc::EntityKind out = kind;
  doc::transform(out, geom::Affine2{1, 0, 0, 1, d.x, d.y});
  return out;
}

Kind edit_grip(const doc::EntityKind& kind, std::size_t index, Vec2 point) {
  if (!point.is_finite()) return std::nullopt;
  const auto grips = doc::grip_points(kind);
  if (index >= grips.size()) return std::nullopt;
  const Vec2 d = point - grips[index];
  return std::visit(
      doc::overloaded{
          [&](const doc::Line& l) -> Kind {
            if (index == 1) return edit_default(kind, d);
            doc::Line out = l;
            set_xy(index == 0 ? out.a : out.b, point);
            return out;
          },
          [&](const doc::Circle& c) -> Kind {
            if (index == 0) return edit_default(kind, d);
            const double r = (point - c.center.xy()).length();
            if (!(r > 1e-9)) return std::nullopt;
            doc::Circle out = c;
            out.radius = r;
            return out;
          },
          [&](const doc::Arc& a) -> Kind { return index == 3 ? edit_default(kind, d) : move_arc_grip(a, index, point); },
          [&](const doc::Ellipse& e) -> Kind {
            if (!(e.major.xy().length() > 1e-9)) return std::nullopt;
            return index == 0 ? edit_default(kind, d) : move_ellipse_axis_grip(e, index, point);
          },
          [&](const doc::LwPolyline& pl) -> Kind { return move_polyline_grip(pl, index, point, d); },
          [&](const doc::Polyline3d& pl) -> Kind {
            doc::Polyline3d out = pl;
            set_xy(out.points[index], point);
            return out;
          },
          [&](const doc::Leader& l) -> Kind {
            doc::Leader out = l;
            set_xy(out.vertices[index], point);
            return out;
          },
          [&](const doc::PolyfaceMesh& pm) -> Kind {
            doc::PolyfaceMesh out = pm;
            set_xy(out.vertices[index], point);
            return out;
          },
          [&](const doc::Spline& s) -> Kind {
            doc::Spline out = s;
            if (s.fit.empty()) {
              out.control[index] = point;
              return out;
            }
            out.fit[index] = point;
            geom::Spline fitted = geom::spline_fit::fit(out.fit, s.closed, s.fit_opts);
            fitted.fit = out.fit;
            fitted.fit_opts = s.fit_opts;
            fitted.closed = s.closed;
            return doc::Spline{fitted};
          },
          [&](const doc::Helix& h) -> Kind {
            if (index == 0) return edit_default(kind, d);
            const Vec2 v = point - h.center.xy();
            const double r = v.length();
            doc::Helix out = h;
            if (index == 1) {
              if (!(r > 1e-9)) return std::nullopt;
              out.base_radius = r;
              out.start_angle = angle_of(v);
            } else {
              out.top_radius = r;
            }
            return out;
          },
          [&](const doc::Ray& r) -> Kind {
            if (index == 0) return edit_default(kind, d);
            const Vec2 v = point - r.base.xy();
            if (!(v.length() > 1e-9)) return std::nullopt;
            doc::Ray out = r;
            const Vec2 u = v / v.length();
            out.dir = {u.x, u.y, 0};
            return out;
          },
          [&](const doc::XLine& r) -> Kind {
            if (index == 0) return edit_default(kind, d);
            const Vec2 v = point - r.base.xy();
            if (!(v.length() > 1e-9)) return std::nullopt;
            doc::XLine out = r;
            const Vec2 u = v / v.length();
            out.dir = {u.x, u.y, 0};
            return out;
          },
          [&](const doc::Insert& i) -> Kind {
            if (index == 0) return edit_default(kind, d);
            doc::Insert out = i;
            auto& t = out.attribs[index - 1].text;
            t.insert.x += d.x;
            t.insert.y += d.y;
            if (t.align_pt) {
              t.align_pt->x += d.x;
              t.align_pt->y += d.y;
            }
            return out;
          },
          [&](const doc::Dimension& dim) -> Kind {
            doc::Dimension out = dim;
            using T = doc::DimKind::Type;
            switch (index) {
              case 0: set_xy(out.p13, point); break;
              case 1: set_xy(out.p14, point); break;
              case 2:
                set_xy(out.defpt, point);
                if (dim.kind.type == T::Diameter || dim.kind.type == T::Radius) out.user_text_pos = false;
                break;
              default:
                set_xy(out.text_mid, point);
                out.user_text_pos = true;
            }
            out.block.reset();  // generated again from the new points
            return out;
          },
          [&](const doc::MLine& ml) -> Kind {
            doc::MLine out = ml;
            set_xy(out.vertices[index].p, point);
            return out;
          },
          [&](const doc::MLeader& ml) -> Kind {
            doc::MLeader out = ml;
            std::size_t k = index;
            for (auto& line : out.leaders) {
              if (k < line.size()) {
                set_xy(line[k], point);
                return out;
              }
              k -= line.size();
            }
            out.landing.x += d.x;
            out.landing.y += d.y;
            if (out.text) {
              out.text->insert.x += d.x;
              out.text->insert.y += d.y;
            }
            if (out.block) {
              out.block->insert.x += d.x;
              out.block->insert.y += d.y;
            }
            return out;
          },
          [&](const doc::Solid& s) -> Kind {
            doc::Solid out = s;
            set_xy(out.corners[index], point);
            return out;
          },
          [&](const doc::Trace& s) -> Kind {
            doc::Trace out = s;
            set_xy(out.corners[index], point);
            return out;
          },
          [&](const doc::Face3d& f) -> Kind {
            doc::Face3d out = f;
            set_xy(out.corners[index], point);
            return out;
          },
          [&](const doc::Viewport& v) -> Kind {
            const Vec2 opp = grips[(index + 2) % 4];
            if (std::fabs(point.x - opp.x) <= 1e-9 || std::fabs(point.y - opp.y) <= 1e-9) return std::nullopt;
            doc::Viewport out = v;
            const Vec2 c = Vec2::midpoint(point, opp);
            out.center.x = c.x;
            out.center.y = c.y;
            out.width = std::fabs(point.x - opp.x);
            out.height = std::fabs(point.y - opp.y);
            return out;
          },
          [&](const doc::Wipeout& w) -> Kind {
            doc::Wipeout out = w;
            if (!doc::move_vertex(out, index, point.x, point.y)) return std::nullopt;
            return out;
          },
          [&](const doc::Table& t) -> Kind {
            if (index == 0) return edit_default(kind, d);
            doc::Table out = t;
            if (!out.breaks) return std::nullopt;
            auto& offs = out.breaks->offsets;
            if (offs.size() < index) offs.resize(index, Vec2{});
            offs[index - 1] += d;
            return out;
          },
          [](const doc::Unknown&) -> Kind { return std::nullopt; },
          [&](const auto&) -> Kind { return edit_default(kind, d); },
      },
      kind);
}

std::vector<GripAction> grip_options(const doc::EntityKind& kind, std::size_t index) {
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
    const auto role = doc::polyline_grip_role(*pl, index);
    if (!role) return {};
    if (!role->midpoint) {
      if (pl->vertices.size() < 3) return {GripAction::AddVertex};
      return {GripAction::AddVertex, GripAction::RemoveVertex};
    }
    if (std::fabs(pl->vertices[role->index].bulge) <= 1e-12) return {GripAction::AddVertex, GripAction::ToArc};
    return {GripAction::AddVertex, GripAction::ToLine};
  }
  if (std::holds_alternative<doc::Arc>(kind)) {
    if (index == 0 || index == 2) return {GripAction::Lengthen};
    if (index == 1) return {GripAction::Radius};
  }
  if (std::holds_alternative<doc::Line>(kind) && (index == 0 || index == 2)) return {GripAction::Lengthen};
  return {};
}

Kind apply_option(const doc::EntityKind& kind, std::size_t index, GripAction option, std::optional<Vec2> point,
                  std::optional<double> value) {
  const auto opts = grip_options(kind, index);
  if (std::find(opts.begin(), opts.end(), option) == opts.end()) return std::nullopt;
  if ((point && !point->is_finite()) || (value && !std::isfinite(*value))) return std::nullopt;
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
    const auto role = *doc::polyline_grip_role(*pl, index);
    doc::LwPolyline out = *pl;
    const std::size_t n = out.vertices.size(), k = role.index;
    switch (option) {
      case GripAction::AddVertex: {
        if (!point || k >= n) return std::nullopt;
        out.vertices[k].bulge = 0;
        geom::PolyVertex v{*point, 0.0, out.vertices[k].start_width, out.vertices[k].end_width};
        out.vertices.insert(out.vertices.begin() + static_cast<std::ptrdiff_t>(k + 1), v);
        return out;
      }
      case GripAction::RemoveVertex: {
        out.vertices.erase(out.vertices.begin() + static_cast<std::ptrdiff_t>(k));
        if (k > 0) out.vertices[k - 1].bulge = 0;
        else if (out.closed) out.vertices.back().bulge = 0;
        return out;
      }
      case GripAction::ToArc: {
        if (!point) return std::nullopt;
        const double b = bulge_through(out.vertices[k].p, *point, out.vertices[(k + 1) % n].p);
        if (!std::isfinite(b) || std::fabs(b) < 1e-12) return std::nullopt;
        out.vertices[k].bulge = b;
        return out;
      }
      case GripAction::ToLine: out.vertices[k].bulge = 0; return out;
      default: return std::nullopt;
    }
  }
  if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    doc::Arc out = *a;
    if (option == GripAction::Radius) {
      double r = 0;
      if (value) r = *value;
      else if (point) r = (*point - a->center.xy()).length();
      else return std::nullopt;
      if (!(r > 1e-9) || !std::isfinite(r)) return std::nullopt;
      out.radius = r;
      return out;
    }
    double& moved = index == 0 ? out.start : out.end;
    if (value) {
      if (!(std::fabs(a->radius) > 1e-9)) return std::nullopt;
      moved += (index == 0 ? -1 : 1) * *value / std::fabs(a->radius);
    } else if (point) {
      const Vec2 v = *point - a->center.xy();
      if (!(v.length() > 1e-9)) return std::nullopt;
      moved = angle_of(v);
    } else {
      return std::nullopt;
    }
    out.start = geom::normalize_angle(out.start);
    out.end = geom::normalize_angle(out.end);
    double sweep = geom::normalize_angle(out.end - out.start);
    if (sweep <= 1e-9) sweep = kTwoPi;
    if (!(sweep > 1e-9) || !(sweep < kTwoPi - 1e-9)) return std::nullopt;
    return out;
  }
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    doc::Line out = *l;
    const Vec2 fixed = index == 0 ? l->b.xy() : l->a.xy();
    const Vec2 moving = index == 0 ? l->a.xy() : l->b.xy();
    const double len = (moving - fixed).length();
    if (!(len > 1e-9)) return std::nullopt;
    const Vec2 u = (moving - fixed) / len;
    double nl = 0;
    if (value) nl = len + *value;
    else if (point) nl = (*point - fixed).dot(u);
    else return std::nullopt;
    if (!(nl > 1e-9) || !std::isfinite(nl)) return std::nullopt;
    set_xy(index == 0 ? out.a : out.b, fixed + u * nl);
    return out;
  }
  return std::nullopt;
}

std::optional<geom::Affine2> mode_transform(GripMode mode, Vec2 base, Vec2 point) {
  const Vec2 v = point - base;
  switch (mode) {
    case GripMode::Stretch: return std::nullopt;
    case GripMode::Move: return geom::Affine2{1, 0, 0, 1, v.x, v.y};
    case GripMode::Rotate: return geom::Affine2::rotation_about(base, angle_of(v));
    case GripMode::Scale: {
      const double s = v.length();
      if (!(s > 1e-9) || !std::isfinite(s)) return std::nullopt;
      return geom::Affine2{s, 0, 0, s, base.x - s * base.x, base.y - s * base.y};
    }
    case GripMode::Mirror: {
      const double len = v.length();
      if (!(len > 1e-9)) return std::nullopt;
      const Vec2 u = v / len;
      const double a = u.x * u.x - u.y * u.y, b = 2 * u.x * u.y, d = u.y * u.y - u.x * u.x;
      return geom::Affine2{a, b, b, d, base.x - (a * base.x + b * base.y), base.y - (b * base.x + d * base.y)};
    }
  }
  return std::nullopt;
}

std::string_view action_word(GripAction a) {
  static constexpr std::string_view kWords[] = {"addVertex", "removeVertex", "toArc", "toLine", "lengthen", "radius"};
  return kWords[static_cast<std::size_t>(a)];
}

std::optional<GripAction> action_from_word(std::string_view word) {
  for (std::uint8_t i = 0; i < 6; ++i)
    if (action_word(static_cast<GripAction>(i)) == word) return static_cast<GripAction>(i);
  return std::nullopt;
}

}  // namespace engine::grips
