// The move and stretch actions of a dynamic block: displacements from changed parameters, the
// entities and vertices they take, and parameters they drag along.
#include <cmath>
#include <unordered_set>

#include "doc/block.hpp"
#include "doc/dynamic_block.hpp"
#include "doc/text_util.hpp"
#include "doc/transform.hpp"

namespace doc {

namespace {
constexpr std::size_t kMaxFrameTest = 1000;

// Whether a parameter's own definition value has the shape of v, so its own points are the test points.
bool own_shape_matches(const DynamicParameter& p, const ParamValue& v) {
  if (std::holds_alternative<ParamPoint>(v)) return std::holds_alternative<PointParam>(p.kind);
  if (std::holds_alternative<ParamPoints>(v)) return two_points(p.kind) != nullptr;
  return false;
}

Vec3 moved(Vec3 p, double x, double y) { return {p.x + x, p.y + y, p.z}; }

ParamValue drag(const DynamicParameter& p, const ParamValue& v, const std::vector<Vec2>& frame, double x, double y) {
  const bool own = own_shape_matches(p, v);
  auto inside = [&](Vec3 test) { return frame.empty() || frame_contains(frame, test.xy()); };
  if (const auto* pt = std::get_if<ParamPoint>(&v)) {
    const Vec3 test = own ? std::get<PointParam>(p.kind).at : pt->at;
    return inside(test) ? ParamValue{ParamPoint{moved(pt->at, x, y)}} : v;
  }
  if (const auto* pts = std::get_if<ParamPoints>(&v)) {
    Vec3 tb = pts->base, te = pts->end;
    if (const auto* t = own ? two_points(p.kind) : nullptr) tb = t->base, te = t->end;
    ParamPoints out = *pts;
    if (inside(tb)) out.base = moved(out.base, x, y);
    if (inside(te)) out.end = moved(out.end, x, y);
    return out;
  }
  return v;
}

std::optional<std::vector<std::int32_t>> vertex_list(Handle h, const Entity* def, const std::vector<Vec2>& frame,
                                                     const std::vector<StretchEntity>* explicit_lists) {
  const bool frame_ok = frame.size() >= 2 && frame.size() <= kMaxFrameTest;
  if (def && frame_ok) {
    if (const auto* l = kind_as<Line>(*def)) {
      auto idx = frame_vertex_indices(frame, {l->a.xy(), l->b.xy()});
      return idx.empty() ? std::nullopt : std::optional{std::move(idx)};
    }
    if (const auto* pl = kind_as<LwPolyline>(*def);
        pl && def->common.extrusion.x == 0.0 && def->common.extrusion.y == 0.0) {
      std::vector<Vec2> pts;
      pts.reserve(pl->vertices.size());
      for (const auto& v : pl->vertices) pts.push_back(v.p);
      auto idx = frame_vertex_indices(frame, pts);
      return idx.empty() ? std::nullopt : std::optional{std::move(idx)};
    }
  }
  if (explicit_lists) {
    for (const auto& s : *explicit_lists) {
      if (s.handle == h) return s.vertices;
    }
  }
  return std::nullopt;
}
}  // namespace

bool frame_contains(const std::vector<Vec2>& q, Vec2 p) {
  const std::size_t n = q.size();
  if (n < 2) return true;
  if (n == 2) {
    return std::fmin(q[0].x, q[1].x) <= p.x && p.x <= std::fmax(q[0].x, q[1].x) && std::fmin(q[0].y, q[1].y) <= p.y &&
           p.y <= std::fmax(q[0].y, q[1].y);
  }
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 e = q[i] - q[j];
    const double len2 = e.x * e.x + e.y * e.y;
    double t = len2 > 0.0 ? ((p.x - q[j].x) * e.x + (p.y - q[j].y) * e.y) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const Vec2 off = p - q[j] - e * t;
    if (std::hypot(off.x, off.y) <= 1e-9 * std::hypot(e.x, e.y)) return true;
    if ((q[i].y > p.y) != (q[j].y > p.y) &&
        (q[j].x - q[i].x) * (p.y - q[i].y) / (q[j].y - q[i].y) + q[i].x > p.x) {
      inside = !inside;
    }
  }
  return inside;
}

std::vector<std::int32_t> frame_vertex_indices(const std::vector<Vec2>& frame, const std::vector<Vec2>& points) {
  std::vector<std::int32_t> out;
  const std::size_t limit = std::min<std::size_t>(points.size(), std::numeric_limits<std::int32_t>::max());
  for (std::size_t i = 0; i < limit; ++i) {
    if (frame_contains(frame, points[i])) out.push_back(static_cast<std::int32_t>(i));
  }
  return out;
}

double DynamicBlock::connection_delta(const DynamicAction& action, std::size_t row, const ParamValues& overrides,
                                      const std::vector<DynamicParameter>& parameters, const ParamValues& current) {
  if (row >= action.connections.size()) return 0.0;
  const auto& c = action.connections[row];
  const auto nv = overrides.find(c.node);
  const auto cur = parameter_value(parameters, current, c.node);
  if (nv == overrides.end() || !cur) return 0.0;
  const std::string name = ascii_lower(c.name);
  const bool x = name.find('x') != std::string::npos;
  auto comp = [x](Vec3 p) { return x ? p.x : p.y; };
  if (const auto* cp = std::get_if<ParamPoint>(&*cur)) {
    const auto* np = std::get_if<ParamPoint>(&nv->second);
    return np ? comp(np->at) - comp(cp->at) : 0.0;
  }
  if (const auto* cp = std::get_if<ParamPoints>(&*cur)) {
    const auto* np = std::get_if<ParamPoints>(&nv->second);
    if (!np) return 0.0;
    const bool base = name.starts_with("base") || name.starts_with("updatedbase");
    return base ? comp(np->base) - comp(cp->base) : comp(np->end) - comp(cp->end);
  }
  return 0.0;
}

void DynamicBlock::apply_actions(const DynamicBlockData& data, const Block& definition, ActionTables& t) {
  for (const auto& action : data.actions) {
    bool relevant = false;
    for (const auto& c : action.connections) relevant = relevant || t.overrides.contains(c.node);
    if (!relevant) continue;
    const auto* mv = std::get_if<MoveAction>(&action.kind);
    const auto* st = std::get_if<StretchAction>(&action.kind);
    if (!mv && !st) continue;
    double m = mv ? mv->multiplier : st->multiplier;
    double a = mv ? mv->angle_offset : st->angle_offset;
    if (m == 0.0) m = 1.0, a = 0.0;
    const double dx = connection_delta(action, 0, t.overrides, data.parameters, t.current);
    const double dy = connection_delta(action, 1, t.overrides, data.parameters, t.current);
    const double X = m * (std::cos(a) * dx - std::sin(a) * dy);
    const double Y = m * (std::sin(a) * dx + std::cos(a) * dy);
    if (!std::isfinite(X) || !std::isfinite(Y) || (X == 0.0 && Y == 0.0)) continue;
    static const std::vector<Vec2> kNoFrame;
    const std::vector<Vec2>& frame = st ? st->frame : kNoFrame;

    std::unordered_set<Handle> seen;
    for (const Handle h : action.selection) {
      if (!seen.insert(h).second) continue;
      if (auto ph = t.parameter_handles.find(h); ph != t.parameter_handles.end()) {
        const std::int32_t node = ph->second;
        if (t.overrides.contains(node)) continue;
        std::optional<ParamValue> v;
        if (auto w = t.working.find(node); w != t.working.end()) {
          v = w->second;
        } else {
          v = parameter_value(data.parameters, t.current, node);
        }
        const DynamicParameter* p = find_parameter(data.parameters, node);
        if (!v || !p) continue;
        t.working.insert_or_assign(node, drag(*p, *v, frame, X, Y));
        continue;
      }
      const auto key = t.definition_keys.find(h);
      if (key == t.definition_keys.end()) continue;
      const auto target = t.representation_handles.find(key->second);
      if (target == t.representation_handles.end()) continue;
      const EntityPtr def = definition.entities.get(h);
      t.moves[target->second].push_back({vertex_list(h, def.get(), frame, st ? &st->vertices : nullptr), X, Y});
    }
  }
}

void DynamicBlock::apply_move(Entity& copy, const EntityMove& move) {
  if (move.vertices) {
    if (auto* l = std::get_if<Line>(&copy.kind)) {
      for (std::int32_t i : *move.vertices) {
        if (i == 0) l->a = moved(l->a, move.x, move.y);
        if (i == 1) l->b = moved(l->b, move.x, move.y);
      }
      return;
    }
    if (auto* pl = std::get_if<LwPolyline>(&copy.kind)) {
      for (std::int32_t i : *move.vertices) {
        if (i >= 0 && static_cast<std::size_t>(i) < pl->vertices.size()) {
          pl->vertices[static_cast<std::size_t>(i)].p += Vec2{move.x, move.y};
        }
      }
      return;
    }
  }
  transform(copy.kind, geom::Affine2{1, 0, 0, 1, move.x, move.y});
}

}  // namespace doc
