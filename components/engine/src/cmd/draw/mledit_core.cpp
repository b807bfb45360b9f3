// Multiline editing: segments, element lines, cuts, splitting, and the tools on one multiline.
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/entity/mline.hpp"
#include "doc/text_util.hpp"
#include "engine/cmd/mledit.hpp"
#include "engine/session.hpp"

namespace engine::cmd::mledit {

namespace {

using geom::Vec2;
constexpr std::size_t kMaxCuts = 1000;
constexpr std::size_t kMaxVertices = 20000;

CommandError msg(const char* text) { return CommandError::message(text); }

Vec2 foot_on_segment(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 d = b - a;
  const double dd = d.length_sq();
  if (dd <= 1e-18) return a;
  return a + d * std::clamp((p - a).dot(d) / dd, 0.0, 1.0);
}

Vec2 vertex(const doc::MLine& m, std::size_t i) { return m.vertices[i % m.vertices.size()].p.xy(); }

}  // namespace

std::optional<Tool> parse_tool(std::string_view text) {
  static constexpr const char* kCodes[] = {"cc", "oc", "mc", "ct", "ot", "mt", "cj", "av", "dv", "cs", "ca", "wa"};
  const std::string t = doc::ascii_lower(doc::trim(text));
  for (std::size_t i = 0; i < std::size(kCodes); ++i)
    if (t == kCodes[i]) return static_cast<Tool>(i);
  return std::nullopt;
}

bool is_pair_tool(Tool t) { return t <= Tool::CJ; }

std::size_t segment_count(const doc::MLine& m) {
  const std::size_t n = m.vertices.size();
  if (n < 2) return 0;
  return m.closed ? n : n - 1;
}

std::optional<std::size_t> nearest_segment(const doc::MLine& m, Vec2 p) {
  std::optional<std::size_t> best;
  double best_d = 0.0;
  for (std::size_t i = 0; i < segment_count(m); ++i) {
    const double d = (foot_on_segment(vertex(m, i), vertex(m, i + 1), p) - p).length();
    if (!best || std::strong_order(d, best_d) == std::strong_ordering::less) best = i, best_d = d;
  }
  return best;
}

std::vector<ElementLine> element_lines(const doc::MLine& m, std::size_t i) {
  const std::size_t n = m.vertices.size();
  if (n == 0 || i >= n) return {};
  const std::size_t j = (i + 1) % n;
  if (j == i) return {};
  const auto miters = doc::mline::miters(m);
  if (i >= miters.size() || j >= miters.size()) return {};
  const auto offsets = doc::mline::element_offsets(m);
  std::vector<ElementLine> out;
  for (std::size_t e = 0; e < offsets.size(); ++e)
    out.push_back({e, vertex(m, i) + miters[i] * offsets[e], vertex(m, j) + miters[j] * offsets[e]});
  return out;
}

void push_cut(doc::MLine& m, std::size_t i, std::size_t e, double a, double b) {
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (!(lo < hi) || i >= m.vertices.size() || m.vertices[i].cuts.size() >= kMaxCuts) return;
  m.vertices[i].cuts.push_back({e, lo, hi});
}

std::vector<std::size_t> outer_elements(const doc::MLine& m) {
  const auto offsets = doc::mline::element_offsets(m);
  if (offsets.empty()) return {};
  std::size_t hi = 0, lo = 0;
  for (std::size_t e = 0; e < offsets.size(); ++e) {
    if (offsets[e] >= offsets[hi]) hi = e;
    if (offsets[e] < offsets[lo]) lo = e;
  }
  if (hi == lo) return {hi};
  return {hi, lo};
}

std::optional<doc::MLine> split_at(const doc::MLine& m, std::size_t a, double x, bool keep_head) {
  const std::size_t n = m.vertices.size();
  if (a >= n || n < 2) return std::nullopt;
  const Vec2 from = vertex(m, a), to = vertex(m, a + 1);
  const double len = (to - from).length();
  const Vec2 dir = len > 1e-9 ? (to - from) / len : Vec2{};
  const Vec2 p = from + dir * x;
  if (!p.is_finite()) return std::nullopt;
  const doc::MLineVertex at{geom::Vec3::from_xy(p), {}};
  doc::MLine out = m;
  out.vertices.clear();
  if (m.closed) {
    out.vertices.push_back(at);
    for (std::size_t k = 1; k <= n; ++k) out.vertices.push_back(m.vertices[(a + k) % n]);
    out.vertices.back().cuts.clear();
    out.vertices.push_back(at);
    out.closed = false;
    out.no_start_caps = out.no_end_caps = true;
  } else if (keep_head) {
    out.vertices.assign(m.vertices.begin(), m.vertices.begin() + static_cast<std::ptrdiff_t>(a) + 1);
    out.vertices.back().cuts.clear();
    out.vertices.push_back(at);
    out.no_end_caps = true;
  } else {
    out.vertices.push_back(at);
    out.vertices.insert(out.vertices.end(), m.vertices.begin() + static_cast<std::ptrdiff_t>(a) + 1, m.vertices.end());
    out.no_start_caps = true;
  }
  if (out.vertices.size() < 2) return std::nullopt;
  return out;
}

CmdResult<doc::MLine> mline_of_handle(const Session& session, doc::Handle h) {
  auto e = session.entity_snapshot(h);
  if (!e) return std::unexpected(e.error());
  const auto* m = doc::kind_as<doc::MLine>(*e);
  if (!m) return std::unexpected(msg("Select a multiline."));
  return *m;
}

CmdResult<void> store_mline(Session& session, doc::Handle h, doc::MLine m) {
  auto d = session.active_document_mut();
  if (!d) return std::unexpected(d.error());
  auto set = (*d)->modify_entity(h, [&m](doc::Entity& e) { e.kind = std::move(m); });
  if (!set) return std::unexpected(CommandError::from_lookup(set.error()));
  return {};
}

CmdResult<void> add_vertex(Session& session, doc::Handle h, Vec2 p) {
  auto m = mline_of_handle(session, h);
  if (!m) return std::unexpected(m.error());
  auto s = nearest_segment(*m, p);
  if (!s || *s >= m->vertices.size()) return std::unexpected(msg("*Invalid selection*"));
  const Vec2 a = vertex(*m, *s), b = vertex(*m, *s + 1);
  const Vec2 at = foot_on_segment(a, b, p);
  if ((at - a).length() <= 1e-9 || (at - b).length() <= 1e-9) return std::unexpected(msg("A vertex is already there."));
  if (m->vertices.size() >= kMaxVertices) return std::unexpected(msg("Too many vertices."));
  const double d = (at - a).length();
  doc::MLineVertex added{{at.x, at.y, m->vertices[*s].p.z}, {}};
  auto& cuts = m->vertices[*s].cuts;
  std::vector<doc::MLineCut> kept;
  for (const auto& c : cuts) {
    if (std::min(c.start, c.end) < d) kept.push_back(c);
    else added.cuts.push_back({c.element, c.start - d, c.end - d});
  }
  cuts = std::move(kept);
  m->vertices.insert(m->vertices.begin() + static_cast<std::ptrdiff_t>(*s) + 1, std::move(added));
  return store_mline(session, h, std::move(*m));
}

CmdResult<void> delete_vertex(Session& session, doc::Handle h, Vec2 p) {
  auto m = mline_of_handle(session, h);
  if (!m) return std::unexpected(m.error());
  const std::size_t n = m->vertices.size();
  if (n < (m->closed ? 4u : 3u)) return std::unexpected(msg("The multiline has too few vertices to delete one."));
  std::size_t k = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (std::strong_order((vertex(*m, i) - p).length(), (vertex(*m, k) - p).length()) == std::strong_ordering::less)
      k = i;
  m->vertices.erase(m->vertices.begin() + static_cast<std::ptrdiff_t>(k));
  // The segment before the removed vertex now reaches further, so its gaps no longer fit.
  if (k > 0) m->vertices[k - 1].cuts.clear();
  else if (m->closed) m->vertices.back().cuts.clear();
  return store_mline(session, h, std::move(*m));
}

CmdResult<void> cut_or_weld(Session& session, Tool tool, doc::Handle h, Vec2 p1, Vec2 p2) {
  auto m = mline_of_handle(session, h);
  if (!m) return std::unexpected(m.error());
  auto s = nearest_segment(*m, p1);
  if (!s) return std::unexpected(msg("*Invalid selection*"));
  const auto lines = element_lines(*m, *s);
  auto position = [](const ElementLine& l, Vec2 q) {
    const double len = (l.end - l.start).length();
    const Vec2 u = len > 1e-9 ? (l.end - l.start) / len : Vec2{};
    return std::clamp((q - l.start).dot(u), 0.0, len);
  };
  if (tool == Tool::CS) {
    if (lines.empty()) return std::unexpected(msg("*Invalid selection*"));
    const ElementLine* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (const auto& l : lines) {
      const double d = (foot_on_segment(l.start, l.end, p1) - p1).length();
      if (!best || d < best_d) best = &l, best_d = d;
    }
    push_cut(*m, *s, best->element, position(*best, p1), position(*best, p2));
  } else if (tool == Tool::CA) {
    for (const auto& l : lines) push_cut(*m, *s, l.element, position(l, p1), position(l, p2));
  } else {
    std::vector<doc::MLineCut> rebuilt;
    for (const auto& c : m->vertices[*s].cuts) {
      const auto line = std::find_if(lines.begin(), lines.end(), [&](const ElementLine& l) { return l.element == c.element; });
      if (line == lines.end()) continue;
      const double w1 = std::min(position(*line, p1), position(*line, p2));
      const double w2 = std::max(position(*line, p1), position(*line, p2));
      const double c1 = std::min(c.start, c.end), c2 = std::max(c.start, c.end);
      if (w1 > c1) rebuilt.push_back({c.element, c1, std::min(c2, w1)});
      if (c2 > w2) rebuilt.push_back({c.element, std::max(c1, w2), c2});
    }
    m->vertices[*s].cuts = std::move(rebuilt);
  }
  return store_mline(session, h, std::move(*m));
}

std::vector<doc::Entity> explode_mline(const doc::Entity& e, const doc::MLine& m) {
  const doc::MLineGeometry g = doc::mline::geometry(m);
  std::vector<doc::Entity> out;
  for (const auto& piece : g.segments) {
    doc::Entity line{doc::Handle{}, e.common, doc::Line{geom::Vec3::from_xy(piece.start), geom::Vec3::from_xy(piece.end)}};
    if (piece.element < m.def.elements.size()) {
      const auto& el = m.def.elements[piece.element];
      if (el.color.kind != doc::Color::Kind::ByLayer && el.color.kind != doc::Color::Kind::ByBlock)
        line.common.color = el.color;
      const std::string_view lt = doc::trim(el.linetype);
      if (!lt.empty() && !doc::iequals(lt, "ByLayer") && !doc::iequals(lt, "ByBlock")) line.common.linetype = el.linetype;
    }
    out.push_back(std::move(line));
  }
  for (const auto& cap : g.caps) {
    if (const auto* l = cap.line())
      out.push_back({doc::Handle{}, e.common, doc::Line{geom::Vec3::from_xy(l->start), geom::Vec3::from_xy(l->end)}});
    else if (const auto* a = cap.arc())
      out.push_back({doc::Handle{}, e.common, doc::Arc{geom::Vec3::from_xy(a->center), a->radius, a->start, a->end}});
  }
  return out;
}

}  // namespace engine::cmd::mledit
