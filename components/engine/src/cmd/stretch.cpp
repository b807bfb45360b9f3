#include "engine/cmd/stretch.hpp"

#include <algorithm>

namespace engine {

bool StretchRegion::contains(geom::Vec2 p) const {
  if (points.size() == 2) {
    const geom::Vec2 a = points[0], b = points[1];
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
  }
  if (points.size() < 3) return false;
  bool inside = false;
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const geom::Vec2 a = points[i], b = points[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

void stretch_points(doc::EntityKind& kind, const std::vector<StretchRegion>& regions, double dx, double dy) {
  auto inside = [&](geom::Vec2 p) {
    return std::any_of(regions.begin(), regions.end(), [&](const StretchRegion& r) { return r.contains(p); });
  };
  auto move3 = [&](geom::Vec3& p) {
    if (inside(p.xy())) {
      p.x += dx;
      p.y += dy;
    }
  };
  std::visit(doc::overloaded{
                 [&](doc::Line& l) {
                   move3(l.a);
                   move3(l.b);
                 },
                 [&](doc::Point& p) { move3(p.p); },
                 [&](doc::LwPolyline& p) {
                   for (auto& v : p.vertices)
                     if (inside(v.p)) v.p += geom::Vec2{dx, dy};
                 },
                 [&](doc::Polyline3d& p) {
                   for (auto& v : p.points) move3(v);
                 },
                 [&](doc::Solid& s) {
                   for (auto& c : s.corners) move3(c);
                 },
                 [&](doc::Trace& s) {
                   for (auto& c : s.corners) move3(c);
                 },
                 // Circles, texts and references move whole when their defining point is inside.
                 [&](doc::Circle& c) { move3(c.center); },
                 [&](doc::Arc& a) { move3(a.center); },
                 [&](doc::Ellipse& e) { move3(e.center); },
                 [&](doc::Text& t) {
                   if (!inside(t.insert.xy())) return;
                   move3(t.insert);
                   if (t.align_pt) {
                     t.align_pt->x += dx;
                     t.align_pt->y += dy;
                   }
                 },
                 [&](doc::MText& t) { move3(t.insert); },
                 [&](doc::Insert& i) {
                   if (!inside(i.insert.xy())) return;
                   move3(i.insert);
                   // Attributes travel with their reference.
                   for (auto& a : i.attribs) {
                     a.text.insert.x += dx;
                     a.text.insert.y += dy;
                     if (a.text.align_pt) {
                       a.text.align_pt->x += dx;
                       a.text.align_pt->y += dy;
                     }
                     if (a.multiline) {
                       a.multiline->mtext.insert.x += dx;
                       a.multiline->mtext.insert.y += dy;
                     }
                   }
                 },
                 // The remaining kinds keep their geometry until their stretch rules join.
                 [](auto&) {},
             },
             kind);
}

std::expected<void, doc::DocError> stretch_entity_in_place(doc::Drawing& drawing, doc::Handle handle,
                                                           const std::vector<StretchRegion>& regions, double dx,
                                                           double dy) {
  if (!drawing.space_of(handle)) return std::unexpected(doc::DocError::no_such_entity(handle));
  return drawing.modify_entity(handle, [&](doc::Entity& e) { stretch_points(e.kind, regions, dx, dy); });
}

}  // namespace engine
