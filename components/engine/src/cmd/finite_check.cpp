#include "engine/cmd/finite_check.hpp"

#include <cmath>
#include <unordered_set>

#include "doc/extents.hpp"

namespace engine {

namespace {

bool fin(double v) { return std::isfinite(v); }
bool fin(const geom::Vec2& p) { return fin(p.x) && fin(p.y); }
bool fin(const geom::Vec3& p) { return fin(p.x) && fin(p.y) && fin(p.z); }
bool fin(const doc::Text& t) {
  return fin(t.insert) && (!t.align_pt || fin(*t.align_pt)) && fin(t.height) && fin(t.rotation) &&
         fin(t.width_factor) && fin(t.oblique);
}
bool fin(const doc::MText& t) {
  return fin(t.insert) && fin(t.height) && fin(t.width) && fin(t.rotation) && fin(t.line_spacing);
}
bool fin(const doc::Attrib& a) { return fin(a.text) && (!a.multiline || fin(a.multiline->mtext)); }

bool geometry_finite(const doc::EntityKind& kind) {
  return std::visit(
      doc::overloaded{
          [](const doc::Line& l) { return fin(l.a) && fin(l.b); },
          [](const doc::Point& p) { return fin(p.p) && fin(p.angle); },
          [](const doc::Circle& c) { return fin(c.center) && fin(c.radius); },
          [](const doc::Arc& a) { return fin(a.center) && fin(a.radius) && fin(a.start) && fin(a.end); },
          [](const doc::Ellipse& e) {
            return fin(e.center) && fin(e.major) && fin(e.ratio) && fin(e.start) && fin(e.end);
          },
          [](const doc::LwPolyline& p) {
            for (const auto& v : p.vertices)
              if (!fin(v.p) || !fin(v.bulge) || !fin(v.start_width) || !fin(v.end_width)) return false;
            return fin(p.const_width) && fin(p.elevation);
          },
          [](const doc::Polyline3d& p) {
            for (const auto& v : p.points)
              if (!fin(v)) return false;
            return true;
          },
          [](const doc::Spline& s) {
            for (auto k : s.knots)
              if (!fin(k)) return false;
            for (const auto& c : s.control)
              if (!fin(c)) return false;
            for (auto w : s.weights)
              if (!fin(w)) return false;
            for (const auto& f : s.fit)
              if (!fin(f)) return false;
            return true;
          },
          [](const doc::Helix& h) {
            return fin(h.center) && fin(h.base_radius) && fin(h.top_radius) && fin(h.height) && fin(h.turns) &&
                   fin(h.start_angle);
          },
          [](const doc::Ray& r) { return fin(r.base) && fin(r.dir); },
          [](const doc::XLine& r) { return fin(r.base) && fin(r.dir); },
          [](const doc::Text& t) { return fin(t); },
          [](const doc::MText& t) { return fin(t); },
          [](const doc::Attrib& a) { return fin(a); },
          [](const doc::Insert& i) {
            for (const auto& a : i.attribs)
              if (!fin(a)) return false;
            return fin(i.insert) && fin(i.scale) && fin(i.rotation) && fin(i.col_spacing) && fin(i.row_spacing);
          },
          [](const doc::Solid& s) {
            for (const auto& c : s.corners)
              if (!fin(c)) return false;
            return true;
          },
          [](const doc::Trace& s) {
            for (const auto& c : s.corners)
              if (!fin(c)) return false;
            return true;
          },
          [](const doc::Face3d& s) {
            for (const auto& c : s.corners)
              if (!fin(c)) return false;
            return true;
          },
          // The remaining kinds (dimensions, leaders, hatches, tables...) carry no free coordinates that
          // the current operations move; their check joins when their editing commands do.
          [](const auto&) { return true; },
      },
      kind);
}

}  // namespace

bool entity_has_non_finite(const doc::EntityStore* before, const doc::Drawing& now, const doc::EntityPtr& entity) {
  if (before && before->get(entity->handle) == entity) return false;
  const doc::Common& c = entity->common;
  if (!fin(c.ltscale) || !fin(c.thickness) || !fin(c.extrusion)) return true;
  if (!geometry_finite(entity->kind)) return true;
  const geom::Extents box = doc::extents::entity_extents(now, *entity);
  return !box.is_empty() && !(fin(box.min) && fin(box.max));
}

std::optional<doc::Handle> stores_first_non_finite(const doc::Drawing& drawing, const doc::EntityStore* before,
                                                   const doc::EntityStore& now) {
  std::unordered_set<const doc::StoreChunk*> shared;
  if (before)
    for (const auto& ch : before->chunks()) shared.insert(ch.get());
  for (const auto& ch : now.chunks()) {
    if (shared.contains(ch.get())) continue;
    for (const auto& e : ch->entities)
      if (entity_has_non_finite(before, drawing, e)) return e->handle;
  }
  return std::nullopt;
}

}  // namespace engine
