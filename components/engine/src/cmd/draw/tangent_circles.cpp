// Tangent circles: object targets, the two solvers and their JSON operations.
#include "engine/cmd/tangent_circles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/cmd/draw.hpp"
#include "engine/cmd/draw_ops.hpp"
#include "engine/ops.hpp"
#include "engine/session.hpp"
#include "geom/circle.hpp"
#include "geom/intersect.hpp"
#include "geom/polyline.hpp"

namespace engine::cmd::tangent {

namespace {

using geom::Vec2;

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The unit left normal of the line, zero for a line of no length.
Vec2 left_normal(const LineTarget& l) {
  const Vec2 d = l.q - l.p;
  const double len = d.length();
  if (!(len > 1e-9)) return {};
  return Vec2{-d.y, d.x} / len;
}

Vec2 foot_on_line(const LineTarget& l, Vec2 u) {
  const Vec2 d = l.q - l.p;
  const double dd = d.length_sq();
  const double t = dd <= 1e-18 ? 0.0 : (u - l.p).dot(d) / dd;
  return l.p + d * t;
}

Vec2 closest_on_segment(const geom::PathSegment& s, Vec2 p) {
  if (const auto* l = s.line()) {
    const Vec2 d = l->end - l->start;
    const double dd = d.length_sq();
    if (std::sqrt(dd) <= 1e-9) return l->start;
    return l->start + d * std::clamp((p - l->start).dot(d) / dd, 0.0, 1.0);
  }
  return geom::Arc::closest_point(*s.arc(), p);
}

bool touches(const Target& t, Vec2 u, double r, double tol) {
  if (const auto* c = std::get_if<CircleTarget>(&t)) {
    const double d = (u - c->center).length();
    return std::min(std::fabs(d - (c->radius + r)), std::fabs(d - std::fabs(c->radius - r))) <= tol;
  }
  return std::fabs((u - foot_on_line(std::get<LineTarget>(t), u)).length() - r) <= tol;
}

Vec2 tangent_point(const Target& t, Vec2 u, double r) {
  if (const auto* c = std::get_if<CircleTarget>(&t)) {
    const Vec2 d = u - c->center;
    const double len = d.length();
    const Vec2 v = len <= 1e-9 ? Vec2{1, 0} : d / len;
    const Vec2 plus = c->center + v * c->radius, minus = c->center - v * c->radius;
    return std::fabs((minus - u).length() - r) < std::fabs((plus - u).length() - r) ? minus : plus;
  }
  return foot_on_line(std::get<LineTarget>(t), u);
}

template <std::size_t N>
double score(const std::array<const Picked*, N>& picked, Vec2 u, double r) {
  double sum = 0.0;
  for (const Picked* p : picked) sum += (tangent_point(p->target, u, r) - p->pick).length();
  return sum;
}

std::vector<Vec2> meet(const Target& a, const Target& b) {
  std::vector<Vec2> out;
  const auto* ca = std::get_if<CircleTarget>(&a);
  const auto* cb = std::get_if<CircleTarget>(&b);
  if (ca && cb) return geom::circle_circle({ca->center, ca->radius}, {cb->center, cb->radius});
  if (!ca && !cb) {
    const auto& la = std::get<LineTarget>(a);
    const auto& lb = std::get<LineTarget>(b);
    const Vec2 d1 = la.q - la.p, d2 = lb.q - lb.p;
    const double k = cross(d1, d2);
    if (std::fabs(k) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14) return out;
    out.push_back(la.p + d1 * (cross(lb.p - la.p, d2) / k));
    return out;
  }
  const CircleTarget& c = ca ? *ca : *cb;
  const LineTarget& l = ca ? std::get<LineTarget>(b) : std::get<LineTarget>(a);
  for (const auto& h : geom::line_circle(l.p, l.q, {c.center, c.radius})) out.push_back(h.point);
  return out;
}

// One way of touching a target, as a residual that is zero when the circle (u, r) touches that way.
struct Form {
  const Target* target;
  int kind;  // line: 0 left, 1 right; circle: 0 outside, 1 inside, 2 enclosing

  int count() const { return std::holds_alternative<LineTarget>(*target) ? 2 : 3; }

  // The residual and its gradient in (u.x, u.y, r).
  std::array<double, 4> eval(Vec2 u, double r) const {
    if (const auto* l = std::get_if<LineTarget>(target)) {
      const Vec2 n = left_normal(*l);
      const double c = -n.dot(l->p);
      const double s = kind == 0 ? 1.0 : -1.0;
      return {n.dot(u) + c - s * r, n.x, n.y, -s};
    }
    const auto& ci = std::get<CircleTarget>(*target);
    const Vec2 d = u - ci.center;
    const double len = std::max(d.length(), 1e-12);
    const Vec2 v = d / len;
    if (kind == 0) return {len - (ci.radius + r), v.x, v.y, -1.0};
    if (kind == 1) return {len - (ci.radius - r), v.x, v.y, 1.0};
    return {len + ci.radius - r, v.x, v.y, -1.0};
  }
};

double det3(const std::array<std::array<double, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Newton's method on the three residuals from the start value; the converged circle or none.
std::optional<Solution> newton(const std::array<Form, 3>& forms, Vec2 u, double r, double tol) {
  for (int iter = 0; iter < 60; ++iter) {
    std::array<std::array<double, 3>, 3> jac{};
    std::array<double, 3> res{};
    double worst = 0.0;
    for (int i = 0; i < 3; ++i) {
      const auto e = forms[i].eval(u, r);
      res[i] = e[0];
      jac[i] = {e[1], e[2], e[3]};
      worst = std::max(worst, std::fabs(e[0]));
    }
    if (worst < tol) return Solution{u, r};
    const double det = det3(jac);
    if (!std::isfinite(det) || std::fabs(det) < 1e-14) return std::nullopt;
    std::array<double, 3> delta{};
    for (int col = 0; col < 3; ++col) {
      auto m = jac;
      for (int row = 0; row < 3; ++row) m[row][col] = -res[row];
      delta[col] = det3(m) / det;
    }
    u = u + Vec2{delta[0], delta[1]};
    r += delta[2];
    if (!u.is_finite() || !std::isfinite(r)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Target> target_from_entity(const doc::EntityKind& kind, Vec2 pick) {
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    if ((l->b.xy() - l->a.xy()).length() > 1e-9) return LineTarget{l->a.xy(), l->b.xy()};
    return std::nullopt;
  }
  if (const auto* c = std::get_if<doc::Circle>(&kind)) return CircleTarget{c->center.xy(), std::fabs(c->radius)};
  if (const auto* a = std::get_if<doc::Arc>(&kind)) return CircleTarget{a->center.xy(), std::fabs(a->radius)};
  if (const auto* r = std::get_if<doc::Ray>(&kind)) return LineTarget{r->base.xy(), r->base.xy() + r->dir.xy()};
  if (const auto* x = std::get_if<doc::XLine>(&kind)) return LineTarget{x->base.xy(), x->base.xy() + x->dir.xy()};
  if (const auto* pl = std::get_if<doc::LwPolyline>(&kind)) {
    const geom::PathSegment* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    const auto segs = geom::polyline::segments(pl->vertices, pl->closed);
    for (const auto& s : segs) {
      if (!(geom::PathSegment::length(s) > 0.0)) continue;
      const double d = (closest_on_segment(s, pick) - pick).length();
      if (d < best_d) best_d = d, best = &s;
    }
    if (!best) return std::nullopt;
    if (const auto* l = best->line()) return LineTarget{l->start, l->end};
    return CircleTarget{best->arc()->center, std::fabs(best->arc()->radius)};
  }
  return std::nullopt;
}

CmdResult<Target> target_by_handle(const Session& session, doc::Handle handle, Vec2 pick) {
  auto e = session.entity_snapshot(handle);
  if (!e) return std::unexpected(e.error());
  auto t = target_from_entity(e->kind, pick);
  if (!t) return std::unexpected(CommandError::message("Select a line, circle, arc or polyline segment."));
  return *t;
}

std::vector<Target> offset_curves(const Target& target, double d) {
  if (const auto* c = std::get_if<CircleTarget>(&target)) {
    std::vector<Target> out{CircleTarget{c->center, std::fabs(c->radius + d)}};
    if (std::fabs(c->radius - d) > 1e-9) out.push_back(CircleTarget{c->center, std::fabs(c->radius - d)});
    return out;
  }
  const auto& l = std::get<LineTarget>(target);
  const Vec2 n = left_normal(l) * d;
  return {LineTarget{l.p + n, l.q + n}, LineTarget{l.p - n, l.q - n}};
}

std::optional<Solution> solve_ttr(const Picked& first, const Picked& second, double radius) {
  if (!(radius > 1e-9) || !std::isfinite(radius)) return std::nullopt;
  const double tol = std::max(1.0, radius) * 1e-6;
  const std::array<const Picked*, 2> both{&first, &second};
  std::optional<Solution> kept;
  double kept_score = 0.0;
  for (const Target& a : offset_curves(first.target, radius))
    for (const Target& b : offset_curves(second.target, radius))
      for (Vec2 u : meet(a, b)) {
        if (!u.is_finite() || !touches(first.target, u, radius, tol) || !touches(second.target, u, radius, tol))
          continue;
        const double sc = score(both, u, radius);
        if (!kept || sc < kept_score) kept = Solution{u, radius}, kept_score = sc;
      }
  return kept;
}

std::optional<Solution> solve_ttt(const std::array<Picked, 3>& picked) {
  const Vec2 g = (picked[0].pick + picked[1].pick + picked[2].pick) / 3.0;
  double m = 0.0;
  for (const auto& p : picked) m += (p.pick - g).length();
  m /= 3.0;
  std::vector<Solution> starts{{g, std::max(m, 0.001)}};
  if (auto c = geom::Circle::through_points(picked[0].pick, picked[1].pick, picked[2].pick))
    starts.push_back({c->center, c->radius});
  const double scale = std::max({(picked[0].pick - picked[1].pick).length(), m, 1e-6});
  const double tol = 1e-11 * scale;
  const std::array<const Picked*, 3> all{&picked[0], &picked[1], &picked[2]};
  std::optional<Solution> kept;
  double kept_score = 0.0;
  Form f0{&picked[0].target, 0}, f1{&picked[1].target, 0}, f2{&picked[2].target, 0};
  for (f0.kind = 0; f0.kind < f0.count(); ++f0.kind)
    for (f1.kind = 0; f1.kind < f1.count(); ++f1.kind)
      for (f2.kind = 0; f2.kind < f2.count(); ++f2.kind)
        for (const Solution& start : starts) {
          auto s = newton({f0, f1, f2}, start.center, start.radius, tol);
          if (!s || !(s->radius > 1e-9 * scale) || s->radius > 1e6 * scale) continue;
          s->radius = std::fabs(s->radius);
          const double sc = score(all, s->center, s->radius);
          if (!kept || sc < kept_score - 1e-12) kept = s, kept_score = sc;
        }
  return kept;
}

CmdResult<std::pair<Vec2, Vec2>> line_endpoints_by_handle(const Session& session, doc::Handle handle) {
  auto e = session.entity_snapshot(handle);
  if (!e) return std::unexpected(e.error());
  const auto* l = std::get_if<doc::Line>(&e->kind);
  if (!l) return std::unexpected(CommandError::message("Select a line."));
  return std::pair{l->a.xy(), l->b.xy()};
}

}  // namespace engine::cmd::tangent

namespace engine::cmd {

namespace {

using Json = nlohmann::ordered_json;

// The handles and picks of the operation, read and checked in order, then their targets.
template <std::size_t N>
CmdResult<std::array<tangent::Picked, N>> read_picks(const Session& session, std::string_view op, const Json& args,
                                                     std::optional<double>* radius) {
  static constexpr const char* kKeys[3][2] = {{"h1", "p1"}, {"h2", "p2"}, {"h3", "p3"}};
  std::array<std::pair<doc::Handle, geom::Vec2>, N> given;
  for (std::size_t i = 0; i < N; ++i) {
    std::optional<doc::Handle> h;
    if (args.is_object())
      if (auto it = args.find(kKeys[i][0]); it != args.end()) h = ops::handle_value(*it);
    if (!h) return std::unexpected(CommandError::invalid_params_owned(op, fmt::format("`{}` is required", kKeys[i][0])));
    auto p = ops::required_point(op, args, kKeys[i][1]);
    if (!p) return std::unexpected(p.error());
    given[i] = {*h, *p};
  }
  if (radius) {
    auto r = ops::required_number(op, args, "radius");
    if (!r) return std::unexpected(r.error());
    *radius = *r;
  }
  std::array<tangent::Picked, N> out;
  for (std::size_t i = 0; i < N; ++i) {
    auto t = tangent::target_by_handle(session, given[i].first, given[i].second);
    if (!t) return std::unexpected(t.error());
    out[i] = {*t, given[i].second};
  }
  return out;
}

CommandError no_circle() { return CommandError::message("Circle does not exist."); }

}  // namespace

CmdResult<Json> circle_ttr_op(Session& session, const Json& args) {
  std::optional<double> radius;
  auto picks = read_picks<2>(session, "circle.ttr", args, &radius);
  if (!picks) return std::unexpected(picks.error());
  auto sol = tangent::solve_ttr((*picks)[0], (*picks)[1], *radius);
  if (!sol) return std::unexpected(no_circle());
  auto h = add_with_current_props(session, doc::Circle{geom::Vec3::from_xy(sol->center), sol->radius});
  if (!h) return std::unexpected(h.error());
  if (auto d = session.active_document_mut()) (*d)->header.set("CIRCLERAD", sol->radius);
  return ops::handle_result(*h);
}

CmdResult<Json> circle_ttt_op(Session& session, const Json& args) {
  auto picks = read_picks<3>(session, "circle.ttt", args, nullptr);
  if (!picks) return std::unexpected(picks.error());
  auto sol = tangent::solve_ttt(*picks);
  if (!sol) return std::unexpected(no_circle());
  auto h = add_with_current_props(session, doc::Circle{geom::Vec3::from_xy(sol->center), sol->radius});
  if (!h) return std::unexpected(h.error());
  return ops::handle_result(*h);
}

}  // namespace engine::cmd
