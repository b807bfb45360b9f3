// The trim and extend operations: which objects are treated, at which points and in which order.
#include "engine/cmd/modify/trim_extend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/work_space.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "engine/pick.hpp"

namespace engine::trimextend {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

struct ObjectPicks {
  doc::Handle handle;
  std::vector<Vec2> points;
};

double span(double lo, double hi) {
  const double w = hi - lo;
  return std::isfinite(w) ? w : std::numeric_limits<double>::max();
}

double tolerance_of(Vec2 lo, Vec2 hi) { return std::max(span(lo.x, hi.x) + span(lo.y, hi.y), 1e-9) / 2000.0; }

std::optional<Vec2> crossing(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  const Vec2 r = p2 - p1, s = q2 - q1;
  const double cr = r.x * s.y - r.y * s.x;
  if (std::fabs(cr) < 1e-14 * std::max(r.length() * s.length(), 1e-300)) return std::nullopt;
  const Vec2 w = q1 - p1;
  const double t = (w.x * s.y - w.y * s.x) / cr, u = (w.x * r.y - w.y * r.x) / cr;
  if (t < -1e-9 || t > 1 + 1e-9 || u < -1e-9 || u > 1 + 1e-9) return std::nullopt;
  return p1 + r * t;
}

bool near_any(const std::vector<Vec2>& pts, Vec2 p, double tol) {
  return std::any_of(pts.begin(), pts.end(), [&](Vec2 q) { return (q - p).length() <= tol; });
}

// The objects of the current space, in store order.
std::vector<doc::EntityPtr> space_entities(const Session& s) {
  const OpenDocument& od = *s.current();
  const doc::EntityStore* store = od.drawing->space(modify::work_space(od));
  std::vector<doc::EntityPtr> out;
  if (store != nullptr)
    for (const auto& e : *store) out.push_back(e);
  return out;
}

CmdResult<std::size_t> treat_objects(Session& s, const std::vector<ObjectPicks>& objects, bool extend,
                                     const EdgeOptions& edges, bool quick, double tol) {
  std::size_t ok = 0;
  std::optional<CommandError> last;
  for (const auto& obj : objects) {
    std::vector<doc::Handle> pieces{obj.handle};
    for (const Vec2 p : obj.points) {
      if (!s.current()) return std::unexpected(CommandError::no_document());
      if (pieces.empty()) continue;
      std::optional<std::size_t> best;
      double best_d = 0;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const doc::EntityPtr e = find_entity(*s.current()->drawing, pieces[i]);
        if (!e) continue;
        const double dist = pick::entity_distance(*s.current()->drawing, *e, p.x, p.y, tol);
        if (dist <= 3 * tol && (!best || dist < best_d)) best = i, best_d = dist;
      }
      if (!best) continue;
      auto r = pick_trim_extend(s, pieces[*best], p, extend, edges, quick);
      if (r) {
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(*best));
        pieces.insert(pieces.end(), r->begin(), r->end());
        ++ok;
      } else {
        last = r.error();
      }
      if (extend) break;
    }
  }
  if (ok > 0) return ok;
  if (last) return std::unexpected(*last);
  return std::unexpected(CommandError::message("No objects found."));
}

}  // namespace

CmdResult<std::vector<doc::Handle>> pick_trim_extend(Session& s, doc::Handle h, Vec2 pick, bool extend,
                                                     const EdgeOptions& edges, bool quick) {
  if (extend) {
    if (auto r = extend_at_pick(s, h, pick, edges); !r) return std::unexpected(r.error());
    return std::vector<doc::Handle>{h};
  }
  auto r = trim_at_pick(s, h, pick, edges);
  if (r || !quick) return r;
  // Quick mode: an object that no edge cuts goes altogether.
  const std::string text = r.error().fmt();
  if (text.find("intersect") == std::string::npos || text == "Curve must intersect cutting edges at least twice.")
    return r;
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  (*dr)->remove_entity(h);
  return std::vector<doc::Handle>{};
}

CmdResult<std::size_t> fence_trim_extend(Session& s, const std::vector<Vec2>& fence, bool extend,
                                         const EdgeOptions& edges, bool quick) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  Vec2 lo = fence.front(), hi = fence.front();
  for (const Vec2 p : fence) lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  const double tol = tolerance_of(lo, hi);
  std::vector<ObjectPicks> objects;
  for (const auto& e : space_entities(s)) {
    const auto lines = entity_polylines(*s.current()->drawing, *e, tol);
    ObjectPicks obj{e->handle, {}};
    for (std::size_t i = 1; i < fence.size(); ++i) {
      const Vec2 a = fence[i - 1], b = fence[i];
      std::vector<Vec2> found;
      for (const auto& pl : lines)
        for (std::size_t k = 1; k < pl.size(); ++k)
          if (auto p = crossing(a, b, pl[k - 1], pl[k]); p && !near_any(obj.points, *p, tol)) found.push_back(*p);
      std::stable_sort(found.begin(), found.end(),
                       [&](Vec2 p, Vec2 q) { return (p - a).length() < (q - a).length(); });
      std::vector<Vec2> kept;
      for (const Vec2 p : found)
        if (kept.empty() || (p - kept.back()).length() > tol) kept.push_back(p);
      obj.points.insert(obj.points.end(), kept.begin(), kept.end());
    }
    if (!obj.points.empty()) objects.push_back(std::move(obj));
  }
  return treat_objects(s, objects, extend, edges, quick, tol);
}

CmdResult<std::size_t> crossing_trim_extend(Session& s, Vec2 first, Vec2 second, bool extend,
                                            const EdgeOptions& edges, bool quick) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const Vec2 lo{std::min(first.x, second.x), std::min(first.y, second.y)};
  const Vec2 hi{std::max(first.x, second.x), std::max(first.y, second.y)};
  const double tol = tolerance_of(lo, hi);
  auto inside = [&](Vec2 p) {
    return p.x >= lo.x - tol && p.x <= hi.x + tol && p.y >= lo.y - tol && p.y <= hi.y + tol;
  };
  const Vec2 sides[4][2] = {{lo, {hi.x, lo.y}}, {{hi.x, lo.y}, hi}, {{lo.x, hi.y}, hi}, {lo, {lo.x, hi.y}}};
  std::vector<ObjectPicks> objects;
  for (const auto& e : space_entities(s)) {
    std::optional<Vec2> best;
    auto consider = [&](Vec2 p) {
      if (inside(p) && (!best || (p - first).length() < (*best - first).length())) best = p;
    };
    for (const auto& pl : entity_polylines(*s.current()->drawing, *e, tol)) {
      for (std::size_t k = 1; k < pl.size(); ++k) {
        const Vec2 a = pl[k - 1], d = pl[k] - a;
        const double len = d.length();
        if (len <= 0) continue;
        const double v = std::min(std::min(tol, 1e-6) / len, 0.5);
        const double d2 = d.x * d.x + d.y * d.y;
        const double proj = d2 <= 1e-18 ? 0.0 : ((first.x - a.x) * d.x + (first.y - a.y) * d.y) / d2;
        for (const double t : {v, 1 - v, std::clamp(proj, v, 1 - v)}) consider(a + d * t);
        for (const auto& side : sides)
          if (auto p = crossing(a, pl[k], side[0], side[1])) consider(*p);
      }
    }
    if (best) objects.push_back({e->handle, {*best}});
  }
  return treat_objects(s, objects, extend, edges, quick, tol);
}

namespace {

CmdResult<bool> read_mode(std::string_view op, const Json& args) {
  auto it = args.find("mode");
  if (it == args.end() || it->is_null()) return false;
  if (it->is_string()) {
    std::string t = it->get<std::string>();
    for (char& c : t)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (t == "quick") return true;
    if (t == "standard") return false;
  }
  return std::unexpected(CommandError::invalid_params(op, "`mode` must be \"quick\" or \"standard\""));
}

CmdResult<bool> read_edge_mode(std::string_view op, const Json& args) {
  auto it = args.find("edgeMode");
  if (it == args.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_string()) {
    std::string t;
    for (char c : it->get<std::string>()) {
      if (c == ' ' || c == '-' || c == '_') continue;
      t += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (t == "extend") return true;
    if (t == "none" || t == "noextend") return false;
  }
  return std::unexpected(CommandError::invalid_params(op, "`edgeMode` must be \"extend\" or \"none\""));
}

Json count_result(bool extend, std::size_t n) { return Json{{extend ? "extended" : "trimmed", n}}; }

}  // namespace

CmdResult<Json> trim_extend_json(Session& s, const Json& args, bool extend) {
  const std::string_view op = extend ? "extend" : "trim";
  EdgeOptions edges;
  bool quick = false;
  const bool obj = args.is_object();
  if (obj) {
    if (auto it = args.find("edges"); it != args.end() && it->is_array()) {
      edges.edges.emplace();
      for (const auto& v : *it)
        if (v.is_string())
          if (auto h = doc::Handle::parse_hex(v.get<std::string>())) edges.edges->push_back(*h);
    }
    auto m = read_mode(op, args);
    if (!m) return std::unexpected(m.error());
    quick = *m;
    auto em = read_edge_mode(op, args);
    if (!em) return std::unexpected(em.error());
    edges.extend_edges = *em;
  }
  if (obj && args.contains("fence") && !args["fence"].is_null()) {
    auto pts = ops::arg_points(args, "fence");
    if (!pts || pts->size() < 2 || pts->size() > 10000)
      return std::unexpected(CommandError::invalid_params(op, "`fence` needs two or more points [[x,y], ...]"));
    auto n = fence_trim_extend(s, *pts, extend, edges, quick);
    if (!n) return std::unexpected(n.error());
    return count_result(extend, *n);
  }
  if (obj && args.contains("crossing") && !args["crossing"].is_null()) {
    auto pts = ops::arg_points(args, "crossing");
    if (!pts || pts->size() != 2)
      return std::unexpected(CommandError::invalid_params(op, "`crossing` needs two corners [[x,y], [x,y]]"));
    auto n = crossing_trim_extend(s, (*pts)[0], (*pts)[1], extend, edges, quick);
    if (!n) return std::unexpected(n.error());
    return count_result(extend, *n);
  }
  auto targets = ops::target_handles(s, op, obj ? args : Json::object());
  if (!targets) return std::unexpected(targets.error());
  if (targets->empty()) return std::unexpected(CommandError::invalid_params(op, "`handle` is required"));
  const auto pick = obj ? ops::arg_point(args, "pick") : std::nullopt;
  if (!pick)
    return std::unexpected(CommandError::invalid_params(
        op, extend ? "`pick` ([x, y]) is required: point toward the boundary to extend to, selecting the nearer end"
                   : "`pick` ([x, y]) is required: select the portion of the object to trim away"));
  auto r = pick_trim_extend(s, targets->front(), *pick, extend, edges, quick);
  if (!r) return std::unexpected(r.error());
  if (extend) return Json(nullptr);
  Json list = Json::array();
  for (const auto h : *r) list.push_back(h.to_hex());
  return Json{{"handles", std::move(list)}};
}

}  // namespace engine::trimextend
