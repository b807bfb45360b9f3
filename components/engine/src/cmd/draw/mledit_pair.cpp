// The multiline edits of two multilines: crossings, tees and corner joints.
#include <cmath>

#include "doc/entity/mline.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/mledit.hpp"
#include "engine/session.hpp"

namespace engine::cmd::mledit {

namespace {

using geom::Vec2;
constexpr std::size_t kMaxVertices = 20000;

CommandError msg(const char* text) { return CommandError::message(text); }

// Where the infinite lines p1-p2 and p3-p4 cross, as distances along each from its first point.
struct Crossing {
  double along_first = 0.0;
  double along_second = 0.0;
};
std::optional<Crossing> crossing(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  const Vec2 d1 = p2 - p1, d2 = p4 - p3;
  const double k = d1.cross(d2);
  if (std::fabs(k) < std::max(d1.length() * d2.length(), 1e-300) * 1e-14) return std::nullopt;
  const double t = (p3 - p1).cross(d2) / k, u = (p3 - p1).cross(d1) / k;
  Crossing c{t * d1.length(), u * d2.length()};
  if (!std::isfinite(c.along_first) || !std::isfinite(c.along_second)) return std::nullopt;
  return c;
}

std::optional<ElementLine> line_of(const std::vector<ElementLine>& lines, std::size_t element) {
  for (const auto& l : lines)
    if (l.element == element) return l;
  return std::nullopt;
}

Vec2 vertex(const doc::MLine& m, std::size_t i) { return m.vertices[i % m.vertices.size()].p.xy(); }

Vec2 unit(Vec2 v) {
  const double len = v.length();
  return len > 1e-9 ? v / len : Vec2{};
}

CmdResult<void> tee(Tool tool, doc::MLine& m1, std::size_t s1, Vec2 p1, doc::MLine& m2, std::size_t s2) {
  if (s1 >= m1.vertices.size()) return std::unexpected(msg("*Invalid selection*"));
  const Vec2 a = vertex(m1, s1), b = vertex(m1, s1 + 1);
  const auto outer2 = outer_elements(m2);
  if (outer2.empty()) return std::unexpected(msg("*Invalid selection*"));
  const auto lines2 = element_lines(m2, s2);
  auto la = line_of(lines2, outer2.front()), lb = line_of(lines2, outer2.back());
  if (!la || !lb) return std::unexpected(msg("*Invalid selection*"));
  auto ca = crossing(a, b, la->start, la->end), cb = crossing(a, b, lb->start, lb->end);
  if (!ca || !cb) return std::unexpected(msg("The multilines are parallel."));
  const double q = (p1 - a).dot(unit(b - a));
  const bool keep_head = q < (ca->along_first + cb->along_first) / 2;
  const bool a_near = keep_head ? ca->along_first <= cb->along_first : ca->along_first >= cb->along_first;
  const ElementLine near = a_near ? *la : *lb;
  double d = a_near ? ca->along_first : cb->along_first;
  const double near_d = d;
  bool merged = false;
  if (tool == Tool::MT && doc::mline::element_offsets(m1).size() > 2) {
    std::optional<double> best;
    for (const auto& l : lines2) {
      if (l.element == outer2.front() || l.element == outer2.back()) continue;
      auto c = crossing(a, b, l.start, l.end);
      if (c && (!best || std::fabs(c->along_first - near_d) < std::fabs(*best - near_d))) best = c->along_first;
    }
    if (best) d = *best, merged = true;
  }
  auto cut = split_at(m1, s1, d, keep_head);
  if (!cut) return std::unexpected(msg("Nothing would be left of the first multiline."));
  m1 = std::move(*cut);
  if (tool == Tool::CT) return {};
  const std::size_t j = keep_head ? (m1.vertices.size() >= 2 ? m1.vertices.size() - 2 : 0) : 0;
  const auto outer1 = outer_elements(m1);
  if (outer1.empty()) return {};
  const auto lines1 = element_lines(m1, j);
  auto e1 = line_of(lines1, outer1.front()), e2 = line_of(lines1, outer1.back());
  if (e1 && e2) {
    auto c1 = crossing(near.start, near.end, e1->start, e1->end);
    auto c2 = crossing(near.start, near.end, e2->start, e2->end);
    if (c1 && c2) push_cut(m2, s2, near.element, c1->along_first, c2->along_first);
  }
  if (merged)
    for (const auto& e : {e1, e2}) {
      if (!e) continue;
      auto c = crossing(e->start, e->end, near.start, near.end);
      if (!c) continue;
      push_cut(m1, j, e->element, c->along_first, keep_head ? (e->end - e->start).length() : 0.0);
    }
  return {};
}

// Trims or extends both to the crossing of their picked segments; one multiline when they match.
CmdResult<std::optional<doc::MLine>> corner(doc::MLine& m1, std::size_t s1, Vec2 p1, doc::MLine& m2, std::size_t s2,
                                            Vec2 p2) {
  if (s1 >= m1.vertices.size() || s2 >= m2.vertices.size()) return std::unexpected(msg("*Invalid selection*"));
  const Vec2 a = vertex(m1, s1), b = vertex(m1, s1 + 1), c = vertex(m2, s2), d = vertex(m2, s2 + 1);
  auto x = crossing(a, b, c, d);
  if (!x) return std::unexpected(msg("The multilines are parallel."));
  if (m1.closed || m2.closed) return std::unexpected(msg("Corner joints need open multilines."));
  const bool head1 = x->along_first > (p1 - a).dot(unit(b - a));
  auto n1 = split_at(m1, s1, x->along_first, head1);
  if (!n1) return std::unexpected(msg("Nothing would be left of the first multiline."));
  const bool head2 = x->along_second > (p2 - c).dot(unit(d - c));
  auto n2 = split_at(m2, s2, x->along_second, head2);
  if (!n2) return std::unexpected(msg("Nothing would be left of the second multiline."));
  const bool same = doc::iequals(n1->style, n2->style) && n1->def == n2->def &&
                    n1->justification == n2->justification && n1->scale == n2->scale && head1 != head2;
  if (!same) {
    m1 = std::move(*n1);
    m2 = std::move(*n2);
    return std::optional<doc::MLine>{};
  }
  const doc::MLine& first = head1 ? *n1 : *n2;
  const doc::MLine& second = head1 ? *n2 : *n1;
  if (first.vertices.size() + second.vertices.size() - 1 > kMaxVertices)
    return std::unexpected(msg("Too many vertices."));
  doc::MLine joined = first;
  joined.vertices.insert(joined.vertices.end(), second.vertices.begin() + 1, second.vertices.end());
  joined.no_end_caps = second.no_end_caps;
  return std::optional<doc::MLine>{std::move(joined)};
}

}  // namespace

void cut_across(doc::MLine& self, std::size_t a, const std::vector<std::size_t>& elements, const doc::MLine& other,
                std::size_t c) {
  const auto mine = element_lines(self, a);
  const auto theirs = element_lines(other, c);
  const auto outer = outer_elements(other);
  if (mine.empty() || theirs.empty() || outer.empty()) return;
  auto b1 = line_of(theirs, outer.front()), b2 = line_of(theirs, outer.back());
  if (!b1 || !b2) return;
  for (std::size_t e : elements) {
    auto l = line_of(mine, e);
    if (!l) continue;
    auto c1 = crossing(l->start, l->end, b1->start, b1->end);
    auto c2 = crossing(l->start, l->end, b2->start, b2->end);
    if (c1 && c2) push_cut(self, a, e, c1->along_first, c2->along_first);
  }
}

CmdResult<void> edit_pair(Session& session, Tool tool, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2) {
  if (h1 == h2) return std::unexpected(msg("Select two different multilines."));
  auto m1 = mline_of_handle(session, h1);
  if (!m1) return std::unexpected(m1.error());
  auto m2 = mline_of_handle(session, h2);
  if (!m2) return std::unexpected(m2.error());
  auto s1 = nearest_segment(*m1, p1);
  if (!s1) return std::unexpected(msg("The first multiline has no segments."));
  auto s2 = nearest_segment(*m2, p2);
  if (!s2) return std::unexpected(msg("The second multiline has no segments."));
  std::vector<std::size_t> all1;
  for (std::size_t e = 0; e < doc::mline::element_offsets(*m1).size(); ++e) all1.push_back(e);
  switch (tool) {
    case Tool::CC: cut_across(*m1, *s1, all1, *m2, *s2); break;
    case Tool::OC:
    case Tool::MC: {
      const doc::MLine c2 = *m2;
      cut_across(*m1, *s1, tool == Tool::OC ? all1 : outer_elements(*m1), c2, *s2);
      const doc::MLine c1 = *m1;
      cut_across(*m2, *s2, outer_elements(*m2), c1, *s1);
      break;
    }
    case Tool::CT:
    case Tool::OT:
    case Tool::MT:
      if (auto r = tee(tool, *m1, *s1, p1, *m2, *s2); !r) return r;
      break;
    case Tool::CJ: {
      auto joined = corner(*m1, *s1, p1, *m2, *s2, p2);
      if (!joined) return std::unexpected(joined.error());
      if (*joined) {
        if (auto r = store_mline(session, h1, std::move(**joined)); !r) return r;
        auto d = session.active_document_mut();
        if (!d) return std::unexpected(d.error());
        (*d)->remove_entity(h2);
        return {};
      }
      break;
    }
    default: return std::unexpected(msg("*Invalid selection*"));
  }
  if (auto r = store_mline(session, h1, std::move(*m1)); !r) return r;
  return store_mline(session, h2, std::move(*m2));
}

}  // namespace engine::cmd::mledit
