#include "engine/cmd/modify/fillet.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/cmd/modify/work_space.hpp"
#include "engine/entity_guards.hpp"
#include "engine/ops.hpp"
#include "fillet_curves.hpp"
#include "geom/angle.hpp"
#include "geom/intersect.hpp"

namespace engine::fillet {

using geom::Vec2;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kParallel = "Lines are parallel.";
constexpr const char* kChamferKinds =
    "CHAMFER works on lines (and polylines with the Polyline option); it cannot chamfer arcs, circles, ellipses or "
    "splines.";

CommandError msg(const char* t) { return CommandError::message(t); }

Vec2 unit(Vec2 v) {
  const double l = v.length();
  return l > 0 ? v / l : Vec2{};
}

double angle_of(Vec2 v) {
  double a = geom::normalize_angle(std::atan2(v.y, v.x));
  if (!std::isfinite(a) || a >= geom::kTwoPi) a = 0;
  return a;
}

struct Leg {
  Vec2 kept;
  Vec2 dir;
};

// The end of the line on the pick's side of the corner, and the unit direction to it.
Leg leg_of(const doc::Line& l, Vec2 corner, Vec2 pick) {
  const Vec2 a = l.a.xy(), b = l.b.xy(), q = pick - corner;
  const Vec2 kept = q.dot(a - corner) >= q.dot(b - corner) ? a : b;
  return {kept, (kept - corner).length() <= 1e-9 ? Vec2{} : unit(kept - corner)};
}

std::optional<Vec2> corner_of(const doc::Line& l1, const doc::Line& l2) {
  auto hit = geom::line_line(l1.a.xy(), l1.b.xy(), l2.a.xy(), l2.b.xy());
  if (!hit) return std::nullopt;
  return hit->point;
}

doc::Line flat(Vec2 a, Vec2 b) { return doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}; }

CmdResult<std::optional<doc::Handle>> lines_pair(Session& s, doc::Handle h1, const doc::Entity& e1, Vec2 p1,
                                                 doc::Handle h2, Vec2 p2, const doc::Line& l1, const doc::Line& l2,
                                                 double radius, const std::optional<ChamferSettings>& chamfer) {
  const auto c = corner_of(l1, l2);
  if (!c) return std::unexpected(msg(kParallel));
  const Leg g1 = leg_of(l1, *c, p1), g2 = leg_of(l2, *c, p2);
  Vec2 e1p = *c, e2p = *c;
  std::optional<doc::EntityKind> made;
  if (chamfer) {
    auto d = chamfer_distances(*chamfer, g1.dir, g2.dir);
    if (!d) return std::unexpected(d.error());
    e1p = *c + g1.dir * d->first;
    e2p = *c + g2.dir * d->second;
    if ((e1p - e2p).length() > 1e-12) made = flat(e1p, e2p);
  } else if (radius > 1e-12) {
    const double theta = std::acos(std::clamp(g1.dir.dot(g2.dir), -1.0, 1.0));
    const double half = std::sin(theta / 2);
    if (std::fabs(half) < 1e-12) return std::unexpected(msg(kParallel));
    const double t = radius / std::tan(theta / 2);
    e1p = *c + g1.dir * t;
    e2p = *c + g2.dir * t;
    const Vec2 sum = g1.dir + g2.dir;
    const Vec2 bis = sum.length() <= 1e-9 ? Vec2{} : unit(sum);
    const Vec2 m = *c + bis * (radius / half);
    const double a1 = angle_of(e1p - m), a2 = angle_of(e2p - m);
    const double sweep = geom::normalize_angle(a2 - a1);
    const bool forward = std::isfinite(sweep) && sweep > 1e-9 && sweep <= geom::kPi;
    made = doc::Arc{{m.x, m.y, 0}, radius, forward ? a1 : a2, forward ? a2 : a1};
  }
  if (!s.current()) return std::unexpected(CommandError::no_document());
  const std::optional<std::string> space(modify::work_space(*s.current()));
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  doc::Drawing& d = **dr;
  if (auto r = replace_entity_kind(d, h1, flat(g1.kept, e1p)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  if (auto r = replace_entity_kind(d, h2, flat(g2.kept, e2p)); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  if (!made) return std::optional<doc::Handle>{};
  auto h = d.add_entity(space ? std::optional<std::string_view>(*space) : std::nullopt, e1.common, std::move(*made));
  if (!h) return std::unexpected(CommandError::message("no such space"));
  return std::optional<doc::Handle>{*h};
}

}  // namespace

CmdResult<std::optional<doc::Handle>> fillet_pair(Session& s, doc::Handle h1, Vec2 p1, doc::Handle h2, Vec2 p2,
                                                  double radius, const std::optional<ChamferSettings>& chamfer,
                                                  bool trim) {
  if (!s.current()) return std::unexpected(CommandError::no_document());
  auto pl = fillet_pline::fillet_or_chamfer(s, h1, p1, h2, p2, radius, chamfer, trim);
  if (!pl) return std::unexpected(pl.error());
  if (const auto* done = std::get_if<fillet_pline::Done>(&*pl)) return std::optional<doc::Handle>{done->handle};
  if (std::holds_alternative<fillet_pline::NothingAdded>(*pl)) return std::optional<doc::Handle>{};
  const doc::EntityPtr e1 = find_entity(*s.current()->drawing, h1);
  const doc::EntityPtr e2 = find_entity(*s.current()->drawing, h2);
  if (chamfer) {
    if (e1 && e2 && !(std::holds_alternative<doc::Line>(e1->kind) && std::holds_alternative<doc::Line>(e2->kind)))
      return std::unexpected(msg(kChamferKinds));
    if (e1 && e2) {
      const auto c = corner_of(std::get<doc::Line>(e1->kind), std::get<doc::Line>(e2->kind));
      if (!c) return std::unexpected(msg(kParallel));
      const Leg g1 = leg_of(std::get<doc::Line>(e1->kind), *c, p1), g2 = leg_of(std::get<doc::Line>(e2->kind), *c, p2);
      if (auto d = chamfer_distances(*chamfer, g1.dir, g2.dir); !d) return std::unexpected(d.error());
    }
  }
  if (s.entity_locked(h1) || s.entity_locked(h2)) return std::unexpected(msg("The object is on a locked layer."));
  if (!e1 || !e2) return std::unexpected(msg("no such object"));
  const auto* l1 = std::get_if<doc::Line>(&e1->kind);
  const auto* l2 = std::get_if<doc::Line>(&e2->kind);
  CmdResult<std::optional<doc::Handle>> made = std::optional<doc::Handle>{};
  if (l1 == nullptr || l2 == nullptr) {
    if (chamfer) return std::unexpected(msg(kChamferKinds));
    made = fillet_curves(s, h1, p1, h2, p2, radius);
  } else {
    made = lines_pair(s, h1, *e1, p1, h2, p2, *l1, *l2, radius, chamfer);
  }
  if (!made || trim) return made;
  // Without trimming the new arc or line stays and both objects take back their geometry.
  auto dr = s.active_document_mut();
  if (!dr) return std::unexpected(dr.error());
  if (auto r = replace_entity_kind(**dr, h1, e1->kind); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  if (auto r = replace_entity_kind(**dr, h2, e2->kind); !r) return std::unexpected(CommandError::from_lookup(r.error()));
  return made;
}

}  // namespace engine::fillet
