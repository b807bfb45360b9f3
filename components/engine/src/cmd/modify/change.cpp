#include "engine/cmd/modify/change.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/transform.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"

namespace engine::change {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

bool near_z(double z0, double z) { return std::fabs(z - z0) <= (std::fabs(z0) + 1) * 1e-9; }

// Every z of the object becomes z; points that carry their own offset (alignment points) keep it.
void set_z(doc::EntityKind& k, double z) {
  auto shift_text = [&](doc::Text& t) {
    const double dz = z - t.insert.z;
    t.insert.z = z;
    if (t.align_pt) t.align_pt->z += dz;
  };
  std::visit(
      [&](auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, doc::Line>) e.a.z = e.b.z = z;
        else if constexpr (std::is_same_v<T, doc::Point>) e.p.z = z;
        else if constexpr (std::is_same_v<T, doc::Circle> || std::is_same_v<T, doc::Arc> || std::is_same_v<T, doc::Ellipse>) e.center.z = z;
        else if constexpr (std::is_same_v<T, doc::LwPolyline> || std::is_same_v<T, doc::Hatch>) e.elevation = z;
        else if constexpr (std::is_same_v<T, doc::Polyline3d>) for (auto& p : e.points) p.z = z;
        else if constexpr (std::is_same_v<T, doc::Text>) shift_text(e);
        else if constexpr (std::is_same_v<T, doc::Attrib>) shift_text(e.text);
        else if constexpr (std::is_same_v<T, doc::MText>) e.insert.z = z;
        else if constexpr (std::is_same_v<T, doc::Solid> || std::is_same_v<T, doc::Trace>) for (auto& c : e.corners) c.z = z;
        else if constexpr (std::is_same_v<T, doc::Insert>) {
          const double dz = z - e.insert.z;
          e.insert.z = z;
          for (auto& a : e.attribs) {
            a.text.insert.z += dz;
            if (a.text.align_pt) a.text.align_pt->z += dz;
            if (a.multiline) a.multiline->mtext.insert.z += dz;
          }
        }
      },
      k);
}

}  // namespace

ElevationKind elevation_kind(const doc::EntityKind& k) {
  auto same = [](const auto& zs) {
    for (const double z : zs)
      if (!near_z(zs.front(), z)) return ElevationKind::Differing;
    return ElevationKind::Single;
  };
  if (const auto* l = std::get_if<doc::Line>(&k)) return same(std::vector<double>{l->a.z, l->b.z});
  if (const auto* p = std::get_if<doc::Polyline3d>(&k)) {
    std::vector<double> zs;
    for (const auto& v : p->points) zs.push_back(v.z);
    return zs.empty() ? ElevationKind::Single : same(zs);
  }
  const doc::Solid* sol = std::get_if<doc::Solid>(&k);
  if (sol == nullptr)
    if (const auto* t = std::get_if<doc::Trace>(&k)) sol = t;
  if (sol != nullptr) {
    std::vector<double> zs;
    for (const auto& c : sol->corners) zs.push_back(c.z);
    return same(zs);
  }
  const bool single = std::holds_alternative<doc::Point>(k) || std::holds_alternative<doc::Circle>(k) ||
                      std::holds_alternative<doc::Arc>(k) || std::holds_alternative<doc::Ellipse>(k) ||
                      std::holds_alternative<doc::LwPolyline>(k) || std::holds_alternative<doc::Text>(k) ||
                      std::holds_alternative<doc::MText>(k) || std::holds_alternative<doc::Attrib>(k) ||
                      std::holds_alternative<doc::Insert>(k) || std::holds_alternative<doc::Hatch>(k);
  return single ? ElevationKind::Single : ElevationKind::NotApplicable;
}

CmdResult<ElevationReport> set_entities_elevation(Session& s, const std::vector<doc::Handle>& handles, double z) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  ElevationReport out;
  for (const doc::Handle h : handles) {
    const doc::EntityPtr e = find_entity(d, h);
    if (!e) continue;
    const ElevationKind kind = elevation_kind(e->kind);
    if (kind == ElevationKind::NotApplicable) continue;
    if (kind == ElevationKind::Differing) {
      ++out.differing;
      continue;
    }
    const auto* hatch = std::get_if<doc::Hatch>(&e->kind);
    if (hatch != nullptr && hatch->associative) ++out.detached;
    auto r = d.modify_entity(h, [&](doc::Entity& x) {
      set_z(x.kind, z);
      if (auto* ht = std::get_if<doc::Hatch>(&x.kind)) {
        ht->associative = false;
        for (auto& loop : ht->loops) loop.sources.clear();
      }
    });
    if (!r) return std::unexpected(CommandError::from_lookup(r.error()));
    out.changed.push_back(h);
  }
  return out;
}

CmdResult<void> move_line_endpoint(Session& s, doc::Handle h, Vec2 p, bool ortho) {
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  auto r = (*dr)->modify_entity(h, [&](doc::Entity& x) {
    auto* l = std::get_if<doc::Line>(&x.kind);
    if (l == nullptr) return;
    const bool start = (p - l->a.xy()).length() <= (p - l->b.xy()).length();
    doc::Vec3& end = start ? l->a : l->b;
    const doc::Vec3& other = start ? l->b : l->a;
    Vec2 to = p;
    if (ortho) {  // level or plumb with the other end, whichever is nearer the point's direction
      const Vec2 d = p - other.xy();
      to = std::fabs(d.x) >= std::fabs(d.y) ? Vec2{p.x, other.y} : Vec2{other.x, p.y};
    }
    end.x = to.x;
    end.y = to.y;
  });
  if (!r) return std::unexpected(CommandError::from_lookup(r.error()));
  return {};
}

CmdResult<Json> change_op(Session& s, const Json& args) {
  std::optional<Vec2> point;
  std::optional<double> elevation;
  if (args.is_object() && args.contains("point")) {
    auto p = ops::required_point("change", args, "point");
    if (!p) return std::unexpected(p.error());
    point = *p;
  }
  if (args.is_object() && args.contains("elevation")) {
    auto z = ops::required_number("change", args, "elevation");
    if (!z) return std::unexpected(z.error());
    elevation = *z;
  }
  if (!point && !elevation)
    return std::unexpected(CommandError::invalid_params("change", "`point` or `elevation` is required"));
  auto targets = ops::target_handles(s, "change", args);
  if (!targets) return std::unexpected(targets.error());
  std::vector<doc::Handle> kept;
  std::size_t locked = 0, ignored = 0;
  for (const auto h : *targets) {
    if (s.entity_locked(h)) ++locked;
    else kept.push_back(h);
  }
  std::vector<doc::Handle> changed;
  if (point) {
    const bool ortho = s.drafting().orthomode;
    for (const auto h : kept) {
      if (!s.current()) return std::unexpected(CommandError::no_document());
      const doc::EntityPtr e = find_entity(*s.current()->drawing, h);
      if (!e) continue;
      if (std::holds_alternative<doc::Line>(e->kind)) {
        if (auto r = move_line_endpoint(s, h, *point, ortho); !r) return std::unexpected(r.error());
        changed.push_back(h);
        continue;
      }
      const bool single_kind = std::holds_alternative<doc::Circle>(e->kind) || std::holds_alternative<doc::Text>(e->kind) ||
                               std::holds_alternative<doc::Attrib>(e->kind) || std::holds_alternative<doc::Insert>(e->kind);
      if (!single_kind) continue;
      if (kept.size() > 1) {
        ++ignored;
        continue;
      }
      doc::EntityKind k = e->kind;
      if (auto* c = std::get_if<doc::Circle>(&k)) c->radius = (*point - c->center.xy()).length();
      auto move_text = [&](doc::Text& t) {
        const Vec2 d = *point - t.insert.xy();
        t.insert.x += d.x, t.insert.y += d.y;
        if (t.align_pt) t.align_pt->x += d.x, t.align_pt->y += d.y;
      };
      if (auto* t = std::get_if<doc::Text>(&k)) move_text(*t);
      if (auto* a = std::get_if<doc::Attrib>(&k)) move_text(a->text);
      if (auto* ins = std::get_if<doc::Insert>(&k)) {
        const Vec2 d = *point - ins->insert.xy();
        doc::transform(k, geom::Affine2{1, 0, 0, 1, d.x, d.y});
      }
      if (auto r = s.replace_entity(h, std::move(k)); !r) return std::unexpected(r.error());
      changed.push_back(h);
    }
  }
  std::size_t differing = 0, detached = 0;
  if (elevation) {
    auto rep = set_entities_elevation(s, kept, *elevation);
    if (!rep) return std::unexpected(rep.error());
    for (const auto h : rep->changed)
      if (std::find(changed.begin(), changed.end(), h) == changed.end()) changed.push_back(h);
    differing = rep->differing;
    detached = rep->detached;
  }
  return Json{{"changed", changed.size()}, {"ignored", ignored}, {"differingZ", differing},
              {"detachedHatches", detached}, {"locked", locked}};
}

}  // namespace engine::change
