// Joining splines and elliptical arcs.
#include "engine/cmd/modify2/curve_edits.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/cmd/modify/spline_param.hpp"
#include "engine/entity_guards.hpp"
#include "engine/session.hpp"
#include "geom/angle.hpp"
#include "geom/polyline.hpp"

namespace engine::curve_edits {

namespace {

using geom::Vec2;
constexpr double kTwoPi = geom::kTwoPi;
constexpr double kTouch = 1e-6;

CommandError msg(const char* text) { return CommandError::message(text); }

double norm(double a) {
  if (!std::isfinite(a)) return 0;
  const double n = geom::normalize_angle(a);
  return n >= kTwoPi ? 0 : n;
}

std::optional<geom::Spline> arc_piece(Vec2 c, Vec2 a, Vec2 b, double start, double sweep) {
  return geom::Spline::elliptical_arc(c, a, b, start, sweep);
}

// Merges arcs of one ellipse into the arc that leaves out only the largest uncovered stretch.
CmdResult<std::optional<doc::Handle>> ellipse_union(Session& s, const std::vector<doc::EntityPtr>& found) {
  const auto& ref = std::get<doc::Ellipse>(found.front()->kind);
  struct Interval {
    double start, sweep;
  };
  std::vector<Interval> spans;
  for (const auto& e : found) {
    const auto& el = std::get<doc::Ellipse>(e->kind);
    auto offset = same_ellipse_offset(ref, el);
    if (!offset) return std::optional<doc::Handle>{};  // not one ellipse: the spline chain takes over
    double sweep = norm(el.end - el.start);
    if (sweep <= 1e-9) sweep = kTwoPi;
    spans.push_back({norm(el.start + *offset - ref.start), sweep});
  }
  std::stable_sort(spans.begin(), spans.end(), [](const Interval& a, const Interval& b) {
    return std::strong_order(a.start, b.start) == std::strong_ordering::less;
  });
  std::vector<std::pair<double, double>> gaps;
  std::optional<double> covered;
  for (const auto& iv : spans) {
    if (covered && iv.start > *covered + 1e-9) gaps.emplace_back(*covered, iv.start);
    covered = covered ? std::max(*covered, iv.start + iv.sweep) : iv.start + iv.sweep;
  }
  if (*covered < kTwoPi - 1e-9) {
    gaps.emplace_back(*covered, kTwoPi);
  } else if (*covered > kTwoPi) {
    const double over = *covered - kTwoPi;
    for (auto& g : gaps) g.first = std::max(g.first, over);
    std::erase_if(gaps, [](const auto& g) { return !(g.second - g.first > 1e-9); });
  }
  const std::pair<double, double>* largest = nullptr;
  for (const auto& g : gaps)
    if (!largest || std::strong_order(g.second - g.first, largest->second - largest->first) != std::strong_ordering::less)
      largest = &g;
  doc::Ellipse out = ref;
  out.center.z = 0;
  out.major.z = 0;
  if (largest) {
    out.start = norm(largest->second + ref.start);
    out.end = norm(largest->first + ref.start);
  } else {
    out.start = 0;
    out.end = kTwoPi;
  }
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  const doc::Handle keep = found.front()->handle;
  auto set = (*d)->modify_entity(keep, [&](doc::Entity& e) { e.kind = out; });
  if (!set) return std::unexpected(CommandError::from_lookup(set.error()));
  for (std::size_t i = 1; i < found.size(); ++i) (*d)->remove_entity(found[i]->handle);
  s.set_selection({});
  return std::optional<doc::Handle>{keep};
}

struct Piece {
  doc::Handle handle;
  geom::Spline spline;
};

CmdResult<std::optional<doc::Handle>> spline_chain(Session& s, const std::vector<doc::EntityPtr>& found) {
  std::deque<Piece> rest;
  for (const auto& e : found)
    for (auto& sp : spline_pieces(e->kind)) rest.push_back({e->handle, std::move(sp)});
  if (rest.empty()) return std::unexpected(msg("Select at least two objects to join."));
  std::deque<geom::Spline> chain;
  std::vector<doc::Handle> sources{rest.front().handle};
  auto [start, end] = spline_ends(rest.front().spline);
  chain.push_back(std::move(rest.front().spline));
  rest.pop_front();
  while (!rest.empty()) {
    auto touching = std::find_if(rest.begin(), rest.end(), [&](const Piece& p) {
      const auto [a, b] = spline_ends(p.spline);
      return (a - end).length() <= kTouch || (b - end).length() <= kTouch || (a - start).length() <= kTouch ||
             (b - start).length() <= kTouch;
    });
    if (touching == rest.end()) {
      if (chain.size() == 1) return std::unexpected(msg("Objects are not connected end to end."));
      for (const auto& p : rest)
        if (std::find(sources.begin(), sources.end(), p.handle) != sources.end())
          return std::unexpected(msg("Only part of a polyline connects; join it whole or explode it first."));
      break;
    }
    Piece p = std::move(*touching);
    rest.erase(touching);
    const auto [a, b] = spline_ends(p.spline);
    if ((a - end).length() <= kTouch) {
      chain.push_back(std::move(p.spline));
      end = b;
    } else if ((b - end).length() <= kTouch) {
      chain.push_back(geom::Spline::reversed(p.spline));
      end = a;
    } else if ((b - start).length() <= kTouch) {
      chain.push_front(std::move(p.spline));
      start = a;
    } else {
      chain.push_front(geom::Spline::reversed(p.spline));
      start = b;
    }
    sources.push_back(p.handle);
  }
  if (chain.size() == 1) return std::unexpected(msg("Objects are not connected end to end."));
  const doc::Handle keep = sources.front();
  std::sort(sources.begin(), sources.end());
  sources.erase(std::unique(sources.begin(), sources.end()), sources.end());
  std::optional<geom::Spline> joined = std::move(chain.front());
  for (std::size_t i = 1; i < chain.size() && joined; ++i) joined = geom::Spline::joined(*joined, chain[i]);
  if (!joined) return std::unexpected(msg("Cannot join these objects into a spline."));
  const auto [js, je] = spline_ends(*joined);
  joined->closed = (js - je).length() <= kTouch;
  if (auto r = s.replace_entity(keep, std::move(*joined)); !r) return std::unexpected(r.error());
  auto d = s.active_document_mut();
  if (!d) return std::unexpected(d.error());
  for (const auto h : sources)
    if (h != keep) (*d)->remove_entity(h);
  s.set_selection({});
  return std::optional<doc::Handle>{keep};
}

}  // namespace

std::optional<double> same_ellipse_offset(const doc::Ellipse& ref, const doc::Ellipse& other) {
  const Vec2 ra = ref.major.xy(), oa = other.major.xy();
  const double tol = std::max(1.0, ra.length()) * 1e-6;
  if (!std::isfinite(tol) || (ref.center.xy() - other.center.xy()).length() > tol ||
      std::fabs(ref.ratio - other.ratio) > 1e-9 || std::fabs(ra.length() - oa.length()) > tol)
    return std::nullopt;
  if (std::fabs(ref.ratio - 1) > 1e-9) {
    if ((ra - oa).length() <= tol) return 0.0;
    if ((ra + oa).length() <= tol) return geom::kPi;
    return std::nullopt;
  }
  return norm(std::atan2(oa.y, oa.x)) - norm(std::atan2(ra.y, ra.x));
}

std::vector<geom::Spline> spline_pieces(const doc::EntityKind& kind) {
  std::vector<geom::Spline> out;
  if (const auto* l = std::get_if<doc::Line>(&kind)) {
    if ((l->b.xy() - l->a.xy()).length() > 1e-12) out.push_back(geom::Spline::line(l->a.xy(), l->b.xy(), 1));
  } else if (const auto* a = std::get_if<doc::Arc>(&kind)) {
    const double r = std::fabs(a->radius);
    double sweep = norm(a->end - a->start);
    if (sweep <= 1e-9) sweep = kTwoPi;
    if (auto sp = arc_piece(a->center.xy(), {r, 0}, {0, r}, norm(a->start), sweep)) out.push_back(std::move(*sp));
  } else if (const auto* e = std::get_if<doc::Ellipse>(&kind)) {
    const double raw = e->end - e->start, sweep = norm(raw);
    if (std::isfinite(raw) && sweep > 1e-9 && sweep < kTwoPi - 1e-9) {
      const Vec2 m = e->major.xy();
      if (auto sp = arc_piece(e->center.xy(), m, Vec2{-m.y, m.x} * e->ratio, e->start, sweep))
        out.push_back(std::move(*sp));
    }
  } else if (const auto* pl = std::get_if<doc::LwPolyline>(&kind); pl && !pl->closed) {
    for (const auto& seg : geom::polyline::segments(pl->vertices, false)) {
      if (const auto* ln = seg.line()) {
        if ((ln->end - ln->start).length() > 1e-12) out.push_back(geom::Spline::line(ln->start, ln->end, 1));
        continue;
      }
      const auto& arc = *seg.arc();
      double sweep = norm(arc.end - arc.start);
      if (sweep <= 1e-9) sweep = kTwoPi;
      if (sweep * std::fabs(arc.radius) <= 1e-12) continue;
      const double r = std::fabs(arc.radius);
      auto sp = arc_piece(arc.center, {r, 0}, {0, r}, norm(arc.start), sweep);
      if (!sp) continue;
      out.push_back(arc.ccw ? std::move(*sp) : geom::Spline::reversed(*sp));
    }
  } else if (const auto* sp = std::get_if<doc::Spline>(&kind); sp && !sp->closed) {
    out.push_back(*sp);
  }
  return out;
}

std::pair<Vec2, Vec2> spline_ends(const geom::Spline& s) {
  const auto [t0, t1] = spline_param::domain(s);
  return {geom::Spline::point_at(s, t0), geom::Spline::point_at(s, t1)};
}

CmdResult<std::optional<doc::Handle>> join_curves(Session& s, const std::vector<doc::Handle>& given) {
  std::vector<doc::Handle> hs;
  for (const auto h : given)
    if (std::find(hs.begin(), hs.end(), h) == hs.end()) hs.push_back(h);
  if (!s.current()) return std::unexpected(CommandError::no_document());
  std::vector<doc::EntityPtr> found;
  for (const auto h : hs)
    if (const doc::EntityPtr e = find_entity(*s.current()->drawing, h)) found.push_back(e);
  const auto curve = [](const doc::EntityPtr& e) {
    return std::holds_alternative<doc::Spline>(e->kind) || std::holds_alternative<doc::Ellipse>(e->kind);
  };
  if (found.empty() || std::none_of(found.begin(), found.end(), curve)) return std::optional<doc::Handle>{};
  for (const auto& e : found)
    if (s.entity_locked(e->handle)) return std::unexpected(msg("An object is on a locked layer."));
  const bool all_ellipses = std::all_of(found.begin(), found.end(), [](const doc::EntityPtr& e) {
    return std::holds_alternative<doc::Ellipse>(e->kind);
  });
  if (all_ellipses && found.size() >= 2) {
    auto merged = ellipse_union(s, found);
    if (!merged || *merged) return merged;
  }
  return spline_chain(s, found);
}

}  // namespace engine::curve_edits
